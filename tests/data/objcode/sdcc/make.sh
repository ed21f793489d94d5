#!/usr/bin/env bash
# Rebuilds the SDCC fixture: two small C files compiled with debug
# information. SDCC's linker writes an absolute AOMF-51 object (prog.omf)
# beside the Intel HEX image (prog.ihx) and its debug file (prog.cdb).
# srec_cat converts the image to other HEX layouts used by the tests.
# Needs the Debian packages sdcc and srecord (scripts/install-deps.sh).
set -euo pipefail
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp main.c util.c "$work"
(
  cd "$work"
  sdcc -mmcs51 -c --debug main.c
  sdcc -mmcs51 -c --debug util.c
  sdcc -mmcs51 --debug main.rel util.rel -o prog.ihx
)
cp "$work/prog.omf" "$work/prog.ihx" "$work/prog.cdb" .
# 32 data bytes per line, lower-case extension.
srec_cat prog.ihx -Intel -o prog32.hex -Intel -Output_Block_Size 32
# The image moved to 0x10000: every record lies past FFFFH.
srec_cat prog.ihx -Intel -offset 0x10000 -o high.hex -Intel
