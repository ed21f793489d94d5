#pragma once
// Shell scripts that stand in for the 8051 tools in build tests. Every one
// logs its call ("<tool> <arguments>") to $WB51_FAKE_DIR/calls.log; the
// canned files they copy are taken from $WB51_FAKE_DIR.

namespace wb51::test {

// The assembler and the compiler: log the include and library folders they
// were given (C51INC, C51LIB) too, copy the canned listing named by PR(...)
// and make the object named by OJ(...). A canned file "<tool>.sleep" makes
// them wait (for the stop tests), writing their process id to sleep.pid
// first.
inline const char* const FakeCompilerScript = R"SH(#!/bin/sh
tool=$(basename "$0")
echo "$tool $* INC=$C51INC LIB=$C51LIB" >> "$WB51_FAKE_DIR/calls.log"
if [ -f "$WB51_FAKE_DIR/$tool.sleep" ]; then
  sleep 30 &
  echo $! > "$WB51_FAKE_DIR/sleep.pid"
  wait
fi
for a in "$@"; do
  case "$a" in
    "PR("*")") f=${a#PR(}; f=${f%)}; if [ -f "$WB51_FAKE_DIR/$f" ]; then cp "$WB51_FAKE_DIR/$f" "./$f"; fi ;;
    "OJ("*")") f=${a#OJ(}; f=${f%)}; : > "./$f" ;;
  esac
done
)SH";

// The linker: the canned map and program of the output named after "to"
// (an empty output when no program is canned).
inline const char* const FakeLinkerScript = R"SH(#!/bin/sh
echo "$(basename "$0") $*" >> "$WB51_FAKE_DIR/calls.log"
prev=""
for a in "$@"; do
  if [ "$prev" = "to" ]; then out="$a"; fi
  prev="$a"
done
base=${out%.*}
if [ -f "$WB51_FAKE_DIR/$base.M51" ]; then cp "$WB51_FAKE_DIR/$base.M51" "./$base.M51"; fi
if [ -f "$WB51_FAKE_DIR/$base.OMF" ]; then cp "$WB51_FAKE_DIR/$base.OMF" "./$out"; else : > "./$out"; fi
)SH";

// The converter: only the log.
inline const char* const FakeConverterScript = R"SH(#!/bin/sh
echo "$(basename "$0") $*" >> "$WB51_FAKE_DIR/calls.log"
)SH";

}  // namespace wb51::test
