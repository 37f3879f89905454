#!/usr/bin/env python3
"""Writes the fox's 41 layer images (resources/images/fox/fox-*.svg).

Every layer is drawn on the same 512 x 512 artboard so that the layers stacked at one size
line up into the whole fox; each part sits where the rig's pivot for it lies (shoulders,
wrists, the ear bases, the tail base and tip joint, the neck). Run it again after changing
a shape here; the SVG files are what the program loads.
"""
import os
import sys

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources", "images", "fox")

ORANGE = "#F58A33"
ORANGE_DARK = "#E26F22"
LINE = "#7A3815"
CREAM = "#FFF4E4"
EAR_INNER = "#FFD9BD"
DARK = "#3B241D"
WHITE = "#FFFFFF"
BLUSH = "#FF8F8F"
SCARF = "#23A196"
SCARF_LIGHT = "#7EDCD0"
SCARF_LINE = "#146A62"
W = 5  # outline width


def svg(body):
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="512" height="512" viewBox="0 0 512 512">\n'
            + body.strip() + "\n</svg>\n")


def limb(x1, y1, x2, y2, width=33, colour=ORANGE):
    return (f'<line x1="{x1}" y1="{y1}" x2="{x2}" y2="{y2}" stroke="{LINE}" stroke-width="{width + 2 * W - 1}" stroke-linecap="round"/>'
            f'<line x1="{x1}" y1="{y1}" x2="{x2}" y2="{y2}" stroke="{colour}" stroke-width="{width}" stroke-linecap="round"/>')


def paw(cx, cy, r=18):
    return (f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="{DARK}" stroke="{LINE}" stroke-width="{W - 1}"/>'
            f'<ellipse cx="{cx}" cy="{cy + r * 0.2:.1f}" rx="{r * 0.42:.1f}" ry="{r * 0.32:.1f}" fill="#6A463B"/>')


def mirror_path(d):
    """Mirrors a path of absolute M/C/Q/L/Z commands across x = 256."""
    import re
    res, expect_x = [], True
    for tok in re.findall(r"[A-Za-z]|-?[0-9.]+", d):
        if tok.isalpha():
            res.append(tok)
            expect_x = True
            continue
        v = float(tok)
        res.append(f"{512 - v:g}" if expect_x else f"{v:g}")
        expect_x = not expect_x
    return " ".join(res)


def star4(cx, cy, r):
    return (f'<path d="M{cx},{cy - r} Q{cx},{cy} {cx + r},{cy} Q{cx},{cy} {cx},{cy + r} '
            f'Q{cx},{cy} {cx - r},{cy} Q{cx},{cy} {cx},{cy - r} Z" fill="#FFD23F" stroke="#E39A00" '
            f'stroke-width="2.5" stroke-linejoin="round"/>')


# The head's lower sides stay narrow on the right so the raised paw shows beside the cheek.
HEAD = ("M258,112 C306,112 346,130 364,168 C376,194 376,220 372,238 C380,246 388,254 396,262 "
        "C386,266 378,270 368,272 C372,278 376,284 378,290 C352,302 318,316 258,317 "
        "C198,316 164,302 138,290 C140,284 144,278 148,272 C138,270 130,266 120,262 "
        "C128,254 136,246 144,238 C140,220 140,194 152,168 C170,130 210,112 258,112 Z")
MUZZLE = ("M122,262 C150,260 176,246 204,247 C228,248 244,236 258,226 C272,236 288,248 312,247 "
          "C340,246 366,260 394,262 C386,266 378,270 368,272 C372,278 376,284 378,290 "
          "C352,302 318,316 258,317 C198,316 164,302 138,290 C140,284 144,278 148,272 "
          "C138,270 130,266 122,262 Z")
EAR = "M140,164 C126,112 124,74 138,38 C172,52 204,88 216,134 Z"
EAR_IN = "M154,144 C146,110 146,86 152,64 C174,80 192,106 200,132 Z"
EAR_TIP = "M138,38 C150,44 162,52 172,62 C160,64 146,70 133,80 C131,64 133,50 138,38 Z"
LID = ("M{l},166 L{r},166 L{r},206 C{r},226 {rc},241 {c},241 C{lc},241 {l},226 {l},206 Z")
LASH = "M{l2},216 C{l3},233 {lc},241 {c},241 C{rc},241 {r3},233 {r2},216"


def lid(c):
    values = dict(c=c, l=c - 32, r=c + 32, lc=c - 18, rc=c + 18, l2=c - 30, r2=c + 30, l3=c - 26, r3=c + 26)
    return (f'<path d="{LID.format(**values)}" fill="{ORANGE}"/>'
            f'<path d="{LASH.format(**values)}" fill="none" stroke="{LINE}" stroke-width="5" stroke-linecap="round"/>')


def eye(cx):
    return f'<ellipse cx="{cx}" cy="204" rx="27" ry="31" fill="{WHITE}" stroke="{LINE}" stroke-width="4"/>'


def pupil(cx):
    return (f'<circle cx="{cx}" cy="208" r="14" fill="{DARK}"/>'
            f'<circle cx="{cx + 5}" cy="202" r="5" fill="{WHITE}"/>'
            f'<circle cx="{cx - 4}" cy="214" r="2.2" fill="{WHITE}" fill-opacity="0.8"/>')


LAYERS = {
    "fox-shadow": f'<ellipse cx="256" cy="482" rx="120" ry="13" fill="#000000" fill-opacity="0.16"/>',
    "fox-thought-dot-1": f'<circle cx="62" cy="168" r="9" fill="{WHITE}" stroke="#8595AD" stroke-width="4"/>',
    "fox-thought-dot-2": f'<circle cx="40" cy="128" r="13" fill="{WHITE}" stroke="#8595AD" stroke-width="4"/>',
    "fox-thought-dot-3": f'<circle cx="30" cy="80" r="18" fill="{WHITE}" stroke="#8595AD" stroke-width="4"/>',
    "fox-tail": (f'<path d="M296,458 C356,486 452,466 468,398 C475,368 470,346 463,330 '
                 f'C452,338 440,344 428,346 C432,386 402,420 352,421 C330,421 314,414 304,406 Z" '
                 f'fill="{ORANGE}" stroke="{LINE}" stroke-width="{W}" stroke-linejoin="round"/>'
                 f'<path d="M318,440 C372,458 436,440 452,392" fill="none" stroke="{ORANGE_DARK}" stroke-width="6" stroke-linecap="round"/>'),
    "fox-tail-tip": (f'<path d="M463,330 C474,300 464,274 438,248 C422,278 416,316 428,346 '
                     f'C440,354 456,348 463,330 Z" fill="{CREAM}" stroke="{LINE}" stroke-width="{W}" stroke-linejoin="round"/>'),
    "fox-body": (f'<path d="M256,284 C318,284 350,336 354,396 C358,448 334,470 256,470 C178,470 154,448 158,396 '
                 f'C162,336 194,284 256,284 Z" fill="{ORANGE}" stroke="{LINE}" stroke-width="{W}"/>'
                 f'<path d="M256,340 C292,340 312,372 312,404 C312,440 290,458 256,458 C222,458 200,440 200,404 '
                 f'C200,372 220,340 256,340 Z" fill="{CREAM}"/>'
                 f'<ellipse cx="208" cy="461" rx="33" ry="15" fill="{DARK}" stroke="{LINE}" stroke-width="{W - 1}"/>'
                 f'<ellipse cx="304" cy="461" rx="33" ry="15" fill="{DARK}" stroke="{LINE}" stroke-width="{W - 1}"/>'),
    "fox-arm-left": limb(190, 350, 180, 420) + paw(180, 424, 19),
    "fox-arm-right": limb(324, 350, 378, 294),
    "fox-hand-right": (limb(382, 290, 392, 276, 30)
                       + f'<circle cx="380" cy="256" r="5.5" fill="{DARK}" stroke="{LINE}" stroke-width="3"/>'
                       + f'<circle cx="395" cy="249" r="6" fill="{DARK}" stroke="{LINE}" stroke-width="3"/>'
                       + f'<circle cx="410" cy="256" r="5.5" fill="{DARK}" stroke="{LINE}" stroke-width="3"/>'
                       + paw(395, 272, 22)),
    "fox-scarf": (f'<path d="M164,298 Q256,334 348,298 L354,328 Q256,370 158,328 Z" fill="{SCARF}" '
                  f'stroke="{SCARF_LINE}" stroke-width="{W}" stroke-linejoin="round"/>'
                  f'<path d="M162,314 Q256,352 352,314" fill="none" stroke="{SCARF_LIGHT}" stroke-width="6" stroke-linecap="round"/>'
                  f'<path d="M222,334 L206,408 L240,412 L248,340 Z" fill="{SCARF}" stroke="{SCARF_LINE}" '
                  f'stroke-width="{W}" stroke-linejoin="round"/>'
                  f'<path d="M218,362 L245,367 M213,384 L241,389" stroke="{SCARF_LIGHT}" stroke-width="6" stroke-linecap="round"/>'
                  f'<path d="M210,410 L207,422 M222,411 L220,423 M234,413 L233,425" stroke="{SCARF_LINE}" stroke-width="4" stroke-linecap="round"/>'
                  f'<ellipse cx="236" cy="336" rx="19" ry="14" fill="{SCARF}" stroke="{SCARF_LINE}" stroke-width="{W}"/>'),
    "fox-laptop": ('<rect x="184" y="352" width="144" height="76" rx="10" fill="#A9B3C3" stroke="#525C6B" stroke-width="5"/>'
                   '<path d="M256,378 C262,384 268,390 256,402 C244,390 250,384 256,378 Z" fill="#FFFFFF" fill-opacity="0.8"/>'
                   '<rect x="170" y="424" width="172" height="13" rx="6.5" fill="#7F8B9D" stroke="#525C6B" stroke-width="5"/>'),
    "fox-paw-type-left": limb(198, 340, 220, 352, 26) + f'<ellipse cx="226" cy="358" rx="17" ry="12" fill="{DARK}" stroke="{LINE}" stroke-width="4"/>',
    "fox-paw-type-right": limb(314, 340, 292, 352, 26) + f'<ellipse cx="286" cy="358" rx="17" ry="12" fill="{DARK}" stroke="{LINE}" stroke-width="4"/>',
    "fox-paw-chin": limb(330, 376, 290, 322, 30) + paw(284, 314, 18),
    "fox-ear-left": (f'<path d="{EAR}" fill="{ORANGE}" stroke="{LINE}" stroke-width="{W}" stroke-linejoin="round"/>'
                     f'<path d="{EAR_IN}" fill="{EAR_INNER}"/>'
                     f'<path d="{EAR_TIP}" fill="{DARK}"/>'),
    "fox-ear-right": (f'<path d="{mirror_path(EAR)}" fill="{ORANGE}" stroke="{LINE}" stroke-width="{W}" stroke-linejoin="round"/>'
                      f'<path d="{mirror_path(EAR_IN)}" fill="{EAR_INNER}"/>'
                      f'<path d="{mirror_path(EAR_TIP)}" fill="{DARK}"/>'),
    "fox-head": (f'<path d="{HEAD}" fill="{ORANGE}"/>'
                 f'<path d="{MUZZLE}" fill="{CREAM}"/>'
                 f'<path d="M232,128 C242,140 250,146 258,148 C266,146 274,140 284,128" fill="none" stroke="{ORANGE_DARK}" stroke-width="6" stroke-linecap="round"/>'
                 f'<path d="{HEAD}" fill="none" stroke="{LINE}" stroke-width="{W}" stroke-linejoin="round"/>'),
    "fox-cheek-left": f'<ellipse cx="180" cy="268" rx="16" ry="9" fill="{BLUSH}" fill-opacity="0.55"/>',
    "fox-cheek-right": f'<ellipse cx="340" cy="268" rx="16" ry="9" fill="{BLUSH}" fill-opacity="0.55"/>',
    "fox-eye-left": eye(204),
    "fox-pupil-left": pupil(209),
    "fox-eyelid-left": lid(204),
    "fox-eye-right": eye(316),
    "fox-pupil-right": pupil(321),
    "fox-eyelid-right": lid(316),
    "fox-brow-left": f'<path d="M184,157 Q199,145 215,152" fill="none" stroke="{DARK}" stroke-width="7" stroke-linecap="round"/>',
    "fox-brow-right": f'<path d="M297,152 Q313,145 328,157" fill="none" stroke="{DARK}" stroke-width="7" stroke-linecap="round"/>',
    "fox-mouth-closed": f'<path d="M246,262 Q262,278 278,262" fill="none" stroke="{DARK}" stroke-width="5" stroke-linecap="round"/>',
    "fox-mouth-hmm": f'<path d="M255,266 Q261.5,260 268,266 Q274.5,272 281,266" fill="none" stroke="{DARK}" stroke-width="5" stroke-linecap="round"/>',
    "fox-mouth-open": (f'<path d="M241,253 L283,253 C283,276 275,291 262,291 C249,291 241,276 241,253 Z" '
                       f'fill="#6E2222" stroke="{DARK}" stroke-width="4" stroke-linejoin="round"/>'),
    "fox-tongue": '<path d="M249,281 C249,272 256,270 262,274 C268,270 275,272 275,281 C275,288 269,290 262,290 C255,290 249,288 249,281 Z" fill="#FF7A8C"/>',
    "fox-nose": (f'<path d="M247,231 C247,225 277,225 277,231 C277,238 268,245 262,245 C256,245 247,238 247,231 Z" fill="{DARK}"/>'
                 f'<ellipse cx="256" cy="230" rx="5" ry="2.5" fill="{WHITE}" fill-opacity="0.6"/>'),
    "fox-magnifier": (limb(326, 356, 366, 306)
                      + '<line x1="352" y1="243" x2="372" y2="298" stroke="#5B3A22" stroke-width="15" stroke-linecap="round"/>'
                      + '<circle cx="330" cy="212" r="36" fill="#D4F1FF" fill-opacity="0.35" stroke="#47525F" stroke-width="9"/>'
                      + '<path d="M308,200 A24,24 0 0 1 328,188" fill="none" stroke="#FFFFFF" stroke-width="5" stroke-linecap="round" stroke-opacity="0.85"/>'
                      + paw(370, 302, 18)),
    "fox-sparkle-1": star4(306, 196, 13),
    "fox-sparkle-2": star4(352, 180, 15),
    "fox-sparkle-3": star4(300, 232, 11),
    "fox-type-mark-1": ('<path d="M218,333 L215,351 M227,333 L224,351 M212,338 L231,338 M211,346 L230,346" '
                        'stroke="#1E9A8F" stroke-width="3.5" stroke-linecap="round"/>'),
    "fox-type-mark-2": ('<path d="M250,349 C238,341 241,331 247,331 C250,331 250,334 250,335 C250,334 250,331 253,331 '
                        'C259,331 262,341 250,349 Z" fill="#FF6F91"/>'),
    "fox-type-mark-3": ('<path d="M284,332 L287,339 L294,339 L288.5,343.5 L290.5,351 L284,346.5 L277.5,351 L279.5,343.5 '
                        'L274,339 L281,339 Z" fill="#FFC53D" stroke="#E39A00" stroke-width="1.5" stroke-linejoin="round"/>'),
    "fox-type-mark-4": ('<path d="M306,331 L306,343" stroke="#7C5CFF" stroke-width="4.5" stroke-linecap="round"/>'
                        '<circle cx="306" cy="350" r="2.8" fill="#7C5CFF"/>'),
}


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else OUT
    os.makedirs(out, exist_ok=True)
    assert len(LAYERS) == 41, len(LAYERS)
    for name, body in LAYERS.items():
        with open(os.path.join(out, name + ".svg"), "w") as f:
            f.write(svg(body))


if __name__ == "__main__":
    main()
