# Builds the figurine font "Kestrix" from DejaVu Sans: its Latin letters, figures and
# punctuation (the move list writes the rest of a move in the same font) and its chess
# pieces at the figurine codes. Run: fontforge -lang=py -script make_font.py SOURCE.ttf OUT.
# The figurine bytes 0x81-0x8A are White bishop, king, knight, queen, rook, then the same in
# Black; they are placed both at U+0081-U+008A (text drawn byte for byte as Latin-1) and at
# U+E081-U+E08A (text converted for the widgets).
import sys

import fontforge

source, out = sys.argv[1], sys.argv[2]
pieces = [0x2657, 0x2654, 0x2658, 0x2655, 0x2656,   # White B K N Q R
          0x265D, 0x265A, 0x265E, 0x265B, 0x265C]   # Black B K N Q R
font = fontforge.open(source)
keep = set(range(0x20, 0x7F)) | set(range(0xA0, 0x100)) | set(pieces)
for lookup in font.gsub_lookups + font.gpos_lookups:
    font.removeLookup(lookup)
font.selection.none()
for glyph in font.glyphs():
    if glyph.unicode not in keep and glyph.glyphname not in (".notdef",):
        font.selection.select(("more",), glyph.glyphname)
font.clear()
for i, code in enumerate(pieces):
    for base in (0x81, 0xE081):
        font.selection.select(code)
        font.copy()
        font.selection.select(base + i)
        font.paste()
font.familyname = "Kestrix"
font.fontname = "Kestrix"
font.fullname = "Kestrix"
for name in ("Family", "Fullname", "Preferred Family", "UniqueID", "PostScriptName"):
    font.appendSFNTName("English (US)", name, "Kestrix")
font.appendSFNTName("English (US)", "Preferred Styles", "Regular")
font.appendSFNTName("English (US)", "SubFamily", "Regular")
font.appendSFNTName("English (US)", "Descriptor",
                    "Figurine font of Kestrix, derived from DejaVu Sans; see the licence file.")
font.generate(out, flags=("opentype",))
