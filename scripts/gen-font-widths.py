#!/usr/bin/env python3
"""Generates pdf/PdfFontWidths.cpp: the widths of the codes 32 to 255 of the
standard Type 1 fonts, from the AFM metrics looked up through WinAnsiEncoding.

Usage: scripts/gen-font-widths.py pdf/afm > pdf/PdfFontWidths.cpp

pdf/afm holds the metrics, with the notice that must go with them.
"""

import os
import sys

# WinAnsiEncoding, code to glyph name; None where the code has no glyph.
WIN_ANSI = {}
_ascii = (
    "space exclam quotedbl numbersign dollar percent ampersand quotesingle "
    "parenleft parenright asterisk plus comma hyphen period slash "
    "zero one two three four five six seven eight nine colon semicolon less "
    "equal greater question at A B C D E F G H I J K L M N O P Q R S T U V W "
    "X Y Z bracketleft backslash bracketright asciicircum underscore grave "
    "a b c d e f g h i j k l m n o p q r s t u v w x y z braceleft bar "
    "braceright asciitilde"
).split()
assert len(_ascii) == 95
for i, name in enumerate(_ascii):
    WIN_ANSI[32 + i] = name
WIN_ANSI[127] = None
_high = (
    # 128-159
    "Euro - quotesinglbase florin quotedblbase ellipsis dagger daggerdbl "
    "circumflex perthousand Scaron guilsinglleft OE - Zcaron - "
    "- quoteleft quoteright quotedblleft quotedblright bullet endash emdash "
    "tilde trademark scaron guilsinglright oe - zcaron Ydieresis "
    # 160-191
    "space exclamdown cent sterling currency yen brokenbar section "
    "dieresis copyright ordfeminine guillemotleft logicalnot hyphen registered macron "
    "degree plusminus twosuperior threesuperior acute mu paragraph periodcentered "
    "cedilla onesuperior ordmasculine guillemotright onequarter onehalf threequarters questiondown "
    # 192-223
    "Agrave Aacute Acircumflex Atilde Adieresis Aring AE Ccedilla "
    "Egrave Eacute Ecircumflex Edieresis Igrave Iacute Icircumflex Idieresis "
    "Eth Ntilde Ograve Oacute Ocircumflex Otilde Odieresis multiply "
    "Oslash Ugrave Uacute Ucircumflex Udieresis Yacute Thorn germandbls "
    # 224-255
    "agrave aacute acircumflex atilde adieresis aring ae ccedilla "
    "egrave eacute ecircumflex edieresis igrave iacute icircumflex idieresis "
    "eth ntilde ograve oacute ocircumflex otilde odieresis divide "
    "oslash ugrave uacute ucircumflex udieresis yacute thorn ydieresis"
).split()
assert len(_high) == 128
for i, name in enumerate(_high):
    WIN_ANSI[128 + i] = None if name == "-" else name

# Codes without a glyph, plus the no-break space and the soft hyphen, measure 0
# in the proportional fonts.
ZERO_CODES = (127, 129, 141, 143, 144, 157, 160, 173)
EURO = {"Helvetica": 556, "Times": 500}

# (table name, AFM file, family)
TABLES = [
    ("kCourierWidths", "Courier", "Courier"),
    ("kHelveticaWidths", "Helvetica", "Helvetica"),
    ("kHelveticaBoldWidths", "Helvetica-Bold", "Helvetica"),
    ("kTimesRomanWidths", "Times-Roman", "Times"),
    ("kTimesBoldWidths", "Times-Bold", "Times"),
    ("kTimesItalicWidths", "Times-Italic", "Times"),
    ("kTimesBoldItalicWidths", "Times-BoldItalic", "Times"),
]

# Rows the tables must reproduce (code: Helvetica, Helvetica-Bold, Times-Roman,
# Times-Bold, Times-Italic, Times-BoldItalic).
CHECKS = {
    32: (278, 278, 250, 250, 250, 250),
    48: (556, 556, 500, 500, 500, 500),
    64: (1015, 975, 921, 930, 920, 832),
    65: (667, 722, 722, 722, 611, 667),
    87: (944, 944, 944, 1000, 833, 889),
    97: (556, 556, 444, 500, 500, 500),
    105: (222, 278, 278, 278, 278, 278),
    109: (833, 889, 778, 833, 722, 778),
    133: (1000, 1000, 1000, 1000, 889, 1000),
    233: (556, 556, 444, 444, 444, 444),
}


def read_afm(path):
    widths = {}
    with open(path, encoding="latin-1") as f:
        for line in f:
            if not line.startswith("C "):
                continue
            fields = {}
            for part in line.split(";"):
                words = part.split()
                if len(words) >= 2:
                    fields[words[0]] = words[1]
            widths[fields["N"]] = int(fields["WX"])
    return widths


def build_table(afm_folder, afm_name, family):
    if family == "Courier":
        return [600] * 224
    afm = read_afm(os.path.join(afm_folder, afm_name + ".afm"))
    table = []
    for code in range(32, 256):
        if code in ZERO_CODES:
            table.append(0)
        elif code == 128:
            table.append(EURO[family])
        else:
            table.append(afm[WIN_ANSI[code]])
    return table


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    folder = sys.argv[1]
    tables = {name: build_table(folder, afm, family) for name, afm, family in TABLES}

    # The oblique Helvetica styles share the upright widths; make sure the
    # metrics agree before relying on it.
    for upright, oblique in (("Helvetica", "Helvetica-Oblique"), ("Helvetica-Bold", "Helvetica-BoldOblique")):
        if build_table(folder, upright, "Helvetica") != build_table(folder, oblique, "Helvetica"):
            print(f"note: {oblique} differs from {upright}; the upright widths are used", file=sys.stderr)

    order = ["kHelveticaWidths", "kHelveticaBoldWidths", "kTimesRomanWidths",
             "kTimesBoldWidths", "kTimesItalicWidths", "kTimesBoldItalicWidths"]
    for code, expected in CHECKS.items():
        got = tuple(tables[name][code - 32] for name in order)
        if got != expected:
            sys.exit(f"code {code}: got {got}, expected {expected}")

    out = sys.stdout
    out.write("// Generated by scripts/gen-font-widths.py from the standard AFM metrics;\n")
    out.write("// do not edit. Regenerate with:\n")
    out.write("//   scripts/gen-font-widths.py pdf/afm > pdf/PdfFontWidths.cpp\n")
    out.write("\n#include \"pdf/PdfFontWidths.h\"\n\nnamespace kestravo::pdf {\n")
    for name, afm, _family in TABLES:
        values = tables[name]
        out.write(f"\n// {afm}, codes 32 to 255.\nconst TStandardWidths {name} = {{\n")
        for row in range(0, 224, 16):
            out.write("    " + ", ".join(str(v) for v in values[row:row + 16]) + ",\n")
        out.write("};\n")
    out.write("\n}  // namespace kestravo::pdf\n")


if __name__ == "__main__":
    main()
