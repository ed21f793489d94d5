#!/usr/bin/env python3
"""Writes the seed corpus of the loader fuzzers (corpus/omf, corpus/hex)."""
import os
import struct

here = os.path.dirname(os.path.abspath(__file__))


def rec(t, content):
    body = bytes(content)
    r = bytes([t]) + struct.pack('<H', len(body) + 1) + body
    return r + bytes([(-sum(r)) & 0xFF])


def s(text):
    b = text.encode()
    return bytes([len(b)]) + b


def sym(attrib, region, addr, typ, name):
    return bytes([attrib, region]) + struct.pack('<H', addr) + bytes([typ]) + s(name)


def lines(pairs):
    return rec(0x12, bytes([3]) + b''.join(b'\0' + struct.pack('<HH', a, l) for a, l in pairs))


def content(addr, data, seg=0):
    return rec(0x06, bytes([seg]) + struct.pack('<H', addr) + bytes(data))


def scope(kind, name=''):
    return rec(0x10, bytes([kind]) + s(name))


def write(sub, name, data):
    os.makedirs(os.path.join(here, 'corpus', sub), exist_ok=True)
    with open(os.path.join(here, 'corpus', sub, name), 'wb') as f:
        f.write(data)


c_module = (rec(0x02, s('PROG') + b'\xfd\0') + rec(0x12, b'\x01' + sym(0, 2, 0x30, 3, 'gflag')) +
            scope(0, 'MAIN') + rec(0x24, b'\0\0\0' + s('main.c')) +
            rec(0x12, b'\x01' + sym(0, 0, 0x100, 0, 'main') + sym(0, 1, 0x10, 4, 'xv')) +
            scope(2, 'main') + content(0x100, range(16)) + rec(0x22, b'\0' + sym(0, 2, 8, 2, 'loc')) +
            scope(1) + content(0x110, [1, 2]) + scope(1) + content(0x112, [3]) + scope(4) + scope(4) +
            scope(5, 'main') + lines([(0x100, 3), (0x104, 7), (0x104, 8), (0x110, 7)]) + scope(3, 'MAIN') +
            rec(0x04, s('PROG') + b'\0\0\0\0'))
write('omf', 'c_module.omf', c_module)

asm_module = (rec(0x02, s('A')) + scope(0, 'A') + rec(0x24, b'\0\0\0' + s('A.LST')) + scope(3, 'A') +
              content(0xFFF8, range(12)) + rec(0x20, b'\0') + rec(0x12, b'\x02\0') +
              rec(0x04, b'') + content(0, [0xFF]))
write('omf', 'asm_wrap.omf', asm_module)

# Truncated in the middle of a record, and a symbol running past its record.
write('omf', 'truncated.omf', c_module[:57])
bad_sym = rec(0x12, b'\x01' + sym(0, 2, 1, 3, 'x' * 40)[:-10])
write('omf', 'bad_symbol.omf', scope(0, 'M') + bad_sym + scope(2, 'f') + lines([(5, 0), (6, 65535)]))

with open(os.path.join(here, '..', 'data', 'objcode', 'sdcc', 'prog.omf'), 'rb') as f:
    write('omf', 'sdcc_prog.omf', f.read())

write('hex', 'simple.hex', b':03000000020006F5\r\n:0300650002000393\r\n:00000001FF\r\n')
write('hex', 'extended.hex', b':020000040001F9\n:10FFF800000102030405060708090A0B0C0D0E0FFF\n'
      b':020000021000EC\n:0100000011EE\n:00000001FF\n')
write('hex', 'short_lines.hex', b'\n:10010000AABB\r:FF0000\n\x1a:0100000011EE\n')
listing = (b'0000 020100          1     LJMP START\r\n'
           b'0010                =    2 X EQU 10H\r\n'
           b'0100 7401            3     MOV A,#1\nembedded\r\n'
           b'                     4 ; comment\r\n\x1a')
write('hex', 'listing.lst', listing)


# Build inputs (fuzz_build): a flag byte, the settings file's length and
# bytes, then the project file. Flags: 1 the test's tool directory, 2 a
# single-file build, 4 the settings' magic.
def record(tag, text):
    return bytes([tag]) + struct.pack('<H', len(text)) + text


def settings(*records):
    block = bytearray(208)
    block[0:4] = struct.pack('<I', 0x5102000C)
    block[5] = block[6] = 1
    block[13] = 5
    return bytes(block) + b''.join(records)


def build(name, flags, setting_bytes, project_bytes):
    write('build', name, bytes([flags]) + struct.pack('<H', len(setting_bytes)) + setting_bytes + project_bytes)


good_project = record(1, b'/w/A.ASM') + record(1, b'/w/B.C') + record(0, b'C51S.LIB')
tools = settings(record(2, b'ramsize(256)'), record(4, b'/opt/omf51/bin'), record(5, b'/opt/omf51/inc'),
                 record(6, b'/opt/omf51/lib'))
build('good_project', 1, b'', good_project)
build('good_single', 3, b'', record(1, b'main.c'))
build('settings_defaults', 0, tools, good_project)
build('source_cr', 1, b'', record(1, b'main.asm\rsh -c "id>PWNED_SRC"\r.asm'))
build('source_lf', 1, b'', record(1, b'main.asm\nsh -c "id>PWNED_SRC"\n.asm'))
build('library_cr', 1, b'', record(1, b'/w/A.ASM') + record(0, b'x.lib\rsh -c "id>PWNED_LIB"\r'))
build('library_lf', 1, b'', record(1, b'/w/A.ASM') + record(0, b'x.lib\nsh -c "id>PWNED_LIB"\n'))
build('asm_options_cr', 1, settings(record(0, b'EP\rsh -c id\r')), good_project)
build('link_options_lf', 1, settings(record(2, b'ramsize(256)\nsh -c id')), good_project)
build('tool_dir_cr', 0, settings(record(4, b'/opt\r/bin')), good_project)
build('quote_in_source', 1, b'', record(1, b'/w/q"dir/a"b.asm') + record(1, b'/w/"x.c'))
build('shell_names', 1, b'', b''.join(record(1, n) for n in
                                      [b'/w/a&b.asm', b'/w/x;id.asm', b'/w/$(id).c', b'/w/%PATH%.asm',
                                       b'/w/`id`.c', b'/w/\xcf\xb5\xcd\xb3.asm', b'/w/my prog.asm']))
build('not_gbk', 1, b'', record(1, b'/w/\xff\xfe.asm') + record(0, b'\x80.lib'))
build('tool_dir_blanks', 0, settings(record(4, b'/opt/my tools/bin '), record(5, b' inc')), good_project)
build('tool_dir_relative', 0, settings(record(4, b'bin'), record(6, b'')), record(1, b'/w/A.ASM'))
build('other_extension', 1, b'', record(1, b'/w/A.ASM') + record(1, b'/w/notes.txt') + record(1, b'/w/B.C'))
build('single_odd_names', 3, b'', record(1, b'..'))
