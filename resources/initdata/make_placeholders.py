#!/usr/bin/env python3
"""Writes placeholder initialisation data for the emulator link.

The real configuration blocks and monitor programs belong to the emulator
hardware and are supplied with it; these files only have the right sizes
and the fixed structure (block signature, monitor vector table) so the link
and the emulator stand-in can be built and tested without them.

Usage: python3 make_placeholders.py [output-directory]
"""
import os
import sys

BLOCK_SIZE = 1853
SIGNATURE = bytes([0x1F, 0x50, 0x33, 0xBE, 0x6F])


def config_block(label):
    text = ("WB51 placeholder configuration block " + label).encode("ascii")
    body = SIGNATURE + text
    return body + bytes(BLOCK_SIZE - len(body))


def monitor(size, label):
    # LJMP at the reset address and at the four interrupt vectors 0003H,
    # 000BH, 0013H, 001BH; the reset entry idles, the handlers return.
    image = bytearray([0xFF] * size)

    def put(addr, data):
        image[addr:addr + len(data)] = data

    put(0x0000, bytes([0x02, 0x00, 0x30]))         # LJMP 0030H
    for i, vector in enumerate((0x03, 0x0B, 0x13, 0x1B)):
        handler = 0x40 + i
        put(vector, bytes([0x02, 0x00, handler]))  # LJMP handler
        put(handler, bytes([0x32]))                # RETI
    put(0x0030, bytes([0x80, 0xFE]))               # SJMP $
    text = ("WB51 placeholder monitor " + label).encode("ascii")
    put(0x0050, text)
    return bytes(image)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    files = {
        "set_a_first.bin": config_block("A first"),
        "set_a_monitor.bin": monitor(1977, "A"),
        "set_a_third.bin": b"".join(config_block("A third %d" % k) for k in range(4)),
        "set_b_first.bin": config_block("B first"),
        "set_b_monitor.bin": monitor(1786, "B"),
        "set_b_third.bin": config_block("B third"),
    }
    for name, data in files.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
