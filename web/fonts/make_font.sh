#!/bin/sh
# Makes balanzo-mono.woff2: DejaVu Sans Mono (Debian's fonts-dejavu-core)
# cut down to the characters the program can show, the glyphs of all 256
# codes of the PC character set (terminal/pc_charset.cpp), so that every
# phone, tablet and Mac draws the same screen without a font of its own.
# Needs fonttools and brotli for Python (python3-fonttools, python3-brotli).
# The font's names and copyright notice are kept; its licence is
# LICENSE-DejaVu.txt beside it.
set -eu
here="$(cd "$(dirname "$0")" && pwd)"
source_font="${1:-/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf}"
charset="$here/../../terminal/pc_charset.cpp"
# Every 0xNNNN in the code page table, the printable ASCII range and the
# replacement character xterm shows for a broken byte sequence.
unicodes="$(grep -o '0x[0-9A-F]\{4\}[,}]' "$charset" | sed 's/^0x/U+/; s/[,}]$//' | sort -u | tr '\n' ',')U+0020-007E,U+FFFD"
/usr/bin/python3 -m fontTools.subset "$source_font" \
  --unicodes="$unicodes" --flavor=woff2 --name-IDs='*' --name-languages='*' \
  --layout-features='' --no-hinting --desubroutinize \
  --output-file="$here/balanzo-mono.woff2"
