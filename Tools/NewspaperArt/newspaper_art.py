#!/usr/bin/env python3
"""Draws the night's newspaper (Assets/Sprites/Match/newspaper.svg).

The game's SVG reader draws no text, so every letter is written as a path taken from the outlines
of a TrueType font on this machine (DejaVu by default). Python's standard library only.

    Tools/NewspaperArt/newspaper_art.py [--fonts FOLDER] [--out FILE]
"""

import argparse
import struct
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
DEFAULT_FONTS = Path("/usr/share/fonts/truetype/dejavu")
DEFAULT_OUT = ROOT / "Assets/Sprites/Match/newspaper.svg"

INK = "#0B2132"
RED = "#6E0C12"
PAPER = "#EDE4D0"
GREY = "#4A4640"


class Font:
    """The outlines and advances of a TrueType (glyf) font."""

    def __init__(self, path):
        self.data = Path(path).read_bytes()
        count = struct.unpack_from(">H", self.data, 4)[0]
        self.tables = {}
        for i in range(count):
            tag, _, offset, length = struct.unpack_from(">4sIII", self.data, 12 + 16 * i)
            self.tables[tag.decode("latin-1")] = (offset, length)
        head = self.tables["head"][0]
        self.units = struct.unpack_from(">H", self.data, head + 18)[0]
        self.long_loca = struct.unpack_from(">h", self.data, head + 50)[0] == 1
        self.metrics = struct.unpack_from(">H", self.data, self.tables["hhea"][0] + 34)[0]
        self.cmap = self._read_cmap()

    def _read_cmap(self):
        base = self.tables["cmap"][0]
        count = struct.unpack_from(">H", self.data, base + 2)[0]
        for i in range(count):
            platform, encoding, offset = struct.unpack_from(">HHI", self.data, base + 4 + 8 * i)
            sub = base + offset
            if platform == 3 and encoding == 1 and struct.unpack_from(">H", self.data, sub)[0] == 4:
                return self._read_format4(sub)
        raise ValueError("no Unicode BMP character map")

    def _read_format4(self, sub):
        segments = struct.unpack_from(">H", self.data, sub + 6)[0] // 2
        ends = struct.unpack_from(f">{segments}H", self.data, sub + 14)
        starts = struct.unpack_from(f">{segments}H", self.data, sub + 16 + 2 * segments)
        deltas = struct.unpack_from(f">{segments}h", self.data, sub + 16 + 4 * segments)
        range_base = sub + 16 + 6 * segments
        ranges = struct.unpack_from(f">{segments}H", self.data, range_base)
        table = {}
        for s in range(segments):
            for code in range(starts[s], min(ends[s], 0x2FFF) + 1):
                if ranges[s] == 0:
                    glyph = (code + deltas[s]) & 0xFFFF
                else:
                    at = range_base + 2 * s + ranges[s] + 2 * (code - starts[s])
                    glyph = struct.unpack_from(">H", self.data, at)[0]
                    glyph = (glyph + deltas[s]) & 0xFFFF if glyph else 0
                table[code] = glyph
        return table

    def glyph(self, char):
        return self.cmap.get(ord(char), 0)

    def advance(self, glyph):
        hmtx = self.tables["hmtx"][0]
        return struct.unpack_from(">H", self.data, hmtx + 4 * min(glyph, self.metrics - 1))[0]

    def _glyph_range(self, glyph):
        loca = self.tables["loca"][0]
        if self.long_loca:
            start, end = struct.unpack_from(">II", self.data, loca + 4 * glyph)
        else:
            start, end = (2 * v for v in struct.unpack_from(">HH", self.data, loca + 2 * glyph))
        return self.tables["glyf"][0] + start, end - start

    def contours(self, glyph):
        """The glyph's closed contours as lists of (x, y, on-curve) in font units."""
        at, length = self._glyph_range(glyph)
        if length == 0:
            return []
        count = struct.unpack_from(">h", self.data, at)[0]
        if count < 0:
            return self._composite(at + 10)
        ends = struct.unpack_from(f">{count}H", self.data, at + 10)
        points = ends[-1] + 1
        at += 10 + 2 * count
        at += 2 + struct.unpack_from(">H", self.data, at)[0]
        flags = []
        while len(flags) < points:
            flag = self.data[at]
            at += 1
            flags.append(flag)
            if flag & 8:
                flags.extend([flag] * self.data[at])
                at += 1
        xs, at = self._coordinates(flags, at, 2, 16)
        ys, at = self._coordinates(flags, at, 4, 32)
        result, first = [], 0
        for end in ends:
            result.append([(xs[i], ys[i], bool(flags[i] & 1)) for i in range(first, end + 1)])
            first = end + 1
        return result

    def _coordinates(self, flags, at, short_bit, same_bit):
        values, value = [], 0
        for flag in flags:
            if flag & short_bit:
                delta = self.data[at]
                at += 1
                value += delta if flag & same_bit else -delta
            elif not flag & same_bit:
                value += struct.unpack_from(">h", self.data, at)[0]
                at += 2
            values.append(value)
        return values, at

    def _composite(self, at):
        result = []
        while True:
            flags, glyph = struct.unpack_from(">HH", self.data, at)
            at += 4
            if flags & 1:
                dx, dy = struct.unpack_from(">hh", self.data, at)
                at += 4
            else:
                dx, dy = struct.unpack_from(">bb", self.data, at)
                at += 2
            at += 2 if flags & 8 else 4 if flags & 0x40 else 8 if flags & 0x80 else 0
            for contour in self.contours(glyph):
                result.append([(x + dx, y + dy, on) for x, y, on in contour])
            if not flags & 0x20:
                return result


def fmt(value):
    text = f"{value:.1f}"
    return text[:-2] if text.endswith(".0") else text


def contour_path(contour, place):
    """One contour as SVG path commands: quadratic curves with the implied on-curve midpoints."""
    points = list(contour)
    if not any(on for _, _, on in points):
        points.insert(0, ((points[0][0] + points[-1][0]) / 2, (points[0][1] + points[-1][1]) / 2, True))
    while not points[0][2]:
        points.append(points.pop(0))
    start = place(points[0][0], points[0][1])
    parts = [f"M{fmt(start[0])} {fmt(start[1])}"]
    control = None
    for x, y, on in points[1:] + [points[0]]:
        if on:
            px, py = place(x, y)
            if control is None:
                parts.append(f"L{fmt(px)} {fmt(py)}")
            else:
                parts.append(f"Q{fmt(control[0])} {fmt(control[1])} {fmt(px)} {fmt(py)}")
            control = None
        else:
            if control is not None:
                mx, my = place((control_units[0] + x) / 2, (control_units[1] + y) / 2)
                parts.append(f"Q{fmt(control[0])} {fmt(control[1])} {fmt(mx)} {fmt(my)}")
            control = place(x, y)
            control_units = (x, y)
    parts.append("Z")
    return "".join(parts)


class Page:
    def __init__(self, fonts):
        self.fonts = fonts
        self.items = []
        self.paragraph_starts = False

    def width(self, text, font, size, spacing=0.0):
        face = self.fonts[font]
        units = sum(face.advance(face.glyph(c)) for c in text)
        return units * size / face.units + spacing * max(len(text) - 1, 0)

    def text(self, text, font, size, x, y, fill=INK, anchor="start", fit=None, spacing=0.0, gaps=None):
        """Writes `text` with its baseline at y. `fit` narrows it to that width; `gaps` widens
        the spaces by that much each (justified lines)."""
        face = self.fonts[font]
        natural = self.width(text, font, size, spacing)
        squeeze = min(1.0, fit / natural) if fit else 1.0
        shown = natural * squeeze + (gaps or 0.0) * text.count(" ")
        if anchor == "middle":
            x -= shown / 2
        elif anchor == "end":
            x -= shown
        scale = size / face.units
        pen, paths = x, []
        for char in text:
            glyph = face.glyph(char)
            origin = pen

            def place(gx, gy, origin=origin):
                return origin + gx * scale * squeeze, y - gy * scale

            paths.extend(contour_path(c, place) for c in face.contours(glyph))
            pen += (face.advance(glyph) * scale + spacing) * squeeze
            if char == " " and gaps:
                pen += gaps
        if paths:
            self.items.append(f'<path d="{"".join(paths)}" fill="{fill}"/>')
        return shown

    def column(self, words, font, size, x, top, width, leading, lines, fill=GREY):
        """Justified lines of `words` from baseline `top`; a paragraph ("|") starts indented and
        ends ragged. Answers the words left over."""
        y = top
        for _ in range(lines):
            if not words:
                break
            indent = size if self.paragraph_starts else 0.0
            line = []
            while words and words[0] != "|":
                trial = " ".join(line + [words[0]])
                if line and self.width(trial, font, size) > width - indent:
                    break
                line.append(words.pop(0))
            self.paragraph_starts = not words or words[0] == "|"
            if words and words[0] == "|":
                words.pop(0)
            text = " ".join(line)
            gaps = None
            if not self.paragraph_starts and len(line) > 1:
                gaps = (width - indent - self.width(text, font, size)) / (len(line) - 1)
            self.text(text, font, size, x + indent, y, fill=fill, gaps=gaps)
            y += leading
        return words

    def raw(self, element):
        self.items.append(element)


ARTICLE = (
    "WHITMOOR, last night. A body was found at first light in the lane behind the old mill, "
    "wrapped in fog and still warm, the constable reports. No one in the town can remember a "
    "darker night. | Residents who walked abroad after dark are asked to come forward at once. "
    "Witnesses speak of a tall figure in a long coat who slipped away towards the market square "
    "before the lamps were lit. | The council meets tonight at the town hall. Every household is "
    "urged to bolt its doors, keep a lamp burning and trust no stranger until the culprit is "
    "named. | Detectives have been seen questioning the innkeeper, the baker and the night "
    "watchman, each of whom swears he was at home. One of them, our correspondent believes, is "
    "not telling the whole truth. | Who among us is Jack? The town holds its breath. Readers "
    "with any knowledge of the night's events should write to this office without delay. "
    "Rewards are promised for any word that leads to an arrest. | The mill has been closed "
    "until further notice. Lamplighters will make their rounds an hour early, and the church "
    "bell will ring at nine for all to be indoors. Children are to be kept from the lanes, and "
    "the market will open late on Saturday. | Our office on Mill Street stays open through the "
    "night for any who would speak in confidence. The Gazette will print every word that helps "
    "bring the guilty to justice, and nothing that does not."
)


def photo(page, x, y, w, h):
    """The night photograph: the lane, a gas lamp, fog and the figure in the long coat."""
    page.raw(
        f'<defs><radialGradient id="lamp" cx="{fmt(x + w * 0.26)}" cy="{fmt(y + h * 0.28)}" '
        f'r="{fmt(w * 0.42)}" gradientUnits="userSpaceOnUse"><stop offset="0" stop-color="#FFE6B2" '
        f'stop-opacity="0.85"/><stop offset="1" stop-color="#FFE6B2" stop-opacity="0"/></radialGradient>'
        f'<linearGradient id="fog" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#8A97A3" '
        f'stop-opacity="0"/><stop offset="1" stop-color="#8A97A3" stop-opacity="0.75"/></linearGradient></defs>'
    )
    page.raw(f'<rect x="{fmt(x)}" y="{fmt(y)}" width="{fmt(w)}" height="{fmt(h)}" fill="#1A2E3F"/>')
    page.raw(f'<rect x="{fmt(x)}" y="{fmt(y)}" width="{fmt(w)}" height="{fmt(h)}" fill="url(#lamp)"/>')
    # Houses along the lane.
    roofs = [(0.0, 0.52), (0.16, 0.40), (0.34, 0.55), (0.62, 0.36), (0.80, 0.48), (1.0, 0.42)]
    outline = " ".join(f"L{fmt(x + w * rx)} {fmt(y + h * ry)}" for rx, ry in roofs)
    page.raw(f'<path d="M{fmt(x)} {fmt(y + h)} {outline} L{fmt(x + w)} {fmt(y + h)} Z" fill="#2A4256"/>')
    for wx, wy in [(0.07, 0.62), (0.42, 0.66), (0.70, 0.50), (0.88, 0.60)]:
        page.raw(f'<rect x="{fmt(x + w * wx)}" y="{fmt(y + h * wy)}" width="5" height="6" fill="#C89B4A"/>')
    # The lamp post.
    lx = x + w * 0.26
    page.raw(f'<rect x="{fmt(lx - 1.2)}" y="{fmt(y + h * 0.32)}" width="2.4" height="{fmt(h * 0.68)}" fill="#05101A"/>')
    page.raw(
        f'<path d="M{fmt(lx - 5)} {fmt(y + h * 0.22)} L{fmt(lx + 5)} {fmt(y + h * 0.22)} '
        f'L{fmt(lx + 3.5)} {fmt(y + h * 0.33)} L{fmt(lx - 3.5)} {fmt(y + h * 0.33)} Z" fill="#FFE6B2" '
        f'stroke="#05101A" stroke-width="1.5"/>'
    )
    # The figure: hat, head and long coat.
    fx, base = x + w * 0.64, y + h - 6
    coat = [(-13, 0), (-9, -30), (-11, -40), (-6, -46), (6, -46), (11, -40), (9, -30), (13, 0)]
    page.raw(
        '<path d="'
        + "M" + " L".join(f"{fmt(fx + cx)} {fmt(base + cy)}" for cx, cy in coat)
        + ' Z" fill="#05101A"/>'
    )
    page.raw(f'<circle cx="{fmt(fx)}" cy="{fmt(base - 52)}" r="6" fill="#05101A"/>')
    page.raw(f'<ellipse cx="{fmt(fx)}" cy="{fmt(base - 57)}" rx="10" ry="1.8" fill="#05101A"/>')
    page.raw(
        f'<path d="M{fmt(fx - 5.5)} {fmt(base - 57)} Q{fmt(fx - 5.5)} {fmt(base - 64)} {fmt(fx)} '
        f'{fmt(base - 64)} Q{fmt(fx + 5.5)} {fmt(base - 64)} {fmt(fx + 5.5)} {fmt(base - 57)} Z" fill="#05101A"/>'
    )
    page.raw(f'<rect x="{fmt(x)}" y="{fmt(y + h * 0.7)}" width="{fmt(w)}" height="{fmt(h * 0.3)}" fill="url(#fog)"/>')
    page.raw(
        f'<rect x="{fmt(x)}" y="{fmt(y)}" width="{fmt(w)}" height="{fmt(h)}" fill="none" '
        f'stroke="{INK}" stroke-width="1.5"/>'
    )


def draw(fonts):
    page = Page(fonts)
    left, right = 30.0, 386.0
    width = right - left
    page.raw(f'<rect x="8" y="12" width="400" height="300" rx="6" fill="{PAPER}" stroke="{INK}" stroke-width="5"/>')
    page.raw(f'<rect x="14" y="18" width="388" height="288" rx="3" fill="none" stroke="#D6CAB0" stroke-width="2"/>')

    # Folio line, masthead and its rules.
    page.text("VOL. XLII  No. 13", "serif", 7.5, left, 33)
    page.text("WEDNESDAY MORNING", "serif", 7.5, (left + right) / 2, 33, anchor="middle")
    page.text("ONE PENNY", "serif", 7.5, right, 33, anchor="end")
    page.raw(f'<rect x="{left}" y="36.5" width="{width}" height="1.2" fill="{INK}"/>')
    page.text("The Whitmoor Gazette", "serif-bold", 35, (left + right) / 2, 69, anchor="middle", fit=width - 10)
    page.raw(f'<rect x="{left}" y="76" width="{width}" height="2.6" fill="{INK}"/>')
    page.raw(f'<rect x="{left}" y="80.5" width="{width}" height="0.9" fill="{INK}"/>')

    # Headline and deck.
    page.text("MURDER IN THE FOG!", "condensed-bold", 38, (left + right) / 2, 116, fill=RED,
              anchor="middle", fit=width, spacing=0.6)
    page.text("Body found at dawn behind the old mill \u2014 the killer still walks among us",
              "italic", 10.5, (left + right) / 2, 131, anchor="middle", fit=width)
    page.raw(f'<rect x="{left}" y="136" width="{width}" height="0.9" fill="{INK}"/>')

    # Three columns; the photograph heads the right one.
    gutter = 10.0
    col = (width - 2 * gutter) / 3
    xs = [left + i * (col + gutter) for i in range(3)]
    for gx in xs[1:]:
        page.raw(f'<rect x="{fmt(gx - gutter / 2 - 0.4)}" y="142" width="0.8" height="154" fill="#8A8276"/>')
    words = ARTICLE.split()
    size, leading, top = 6.6, 8.2, 149.0
    # A bold lead-in heads the first column.
    page.text("TOWN IN TERROR", "condensed-bold", 10, xs[0] + col / 2, top, anchor="middle", fit=col)
    words = page.column(words, "condensed", size, xs[0], top + 11, col, leading, 17)
    page.text("POLICE BAFFLED", "condensed-bold", 10, xs[1] + col / 2, top, anchor="middle", fit=col)
    words = page.column(words, "condensed", size, xs[1], top + 11, col, leading, 17)
    photo(page, xs[2], 142, col, 80)
    page.text("The lane where the body lay.", "italic", 6.5, xs[2] + col / 2, 231, anchor="middle", fit=col)
    page.column(words, "condensed", size, xs[2], 242, col, leading, 7)

    body = "\n    ".join(page.items)
    return (
        '<svg xmlns="http://www.w3.org/2000/svg" width="416" height="320" viewBox="0 0 416 320">\n'
        '  <!-- Made by Tools/NewspaperArt/newspaper_art.py: edit the script, not this file. -->\n'
        '  <g transform="rotate(-2 208 160)">\n    ' + body + "\n  </g>\n</svg>\n"
    )


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--fonts", type=Path, default=DEFAULT_FONTS)
    parser.add_argument("--out", type=Path, default=DEFAULT_OUT)
    args = parser.parse_args()
    fonts = {
        "serif": Font(args.fonts / "DejaVuSerif.ttf"),
        "serif-bold": Font(args.fonts / "DejaVuSerif-Bold.ttf"),
        "condensed": Font(args.fonts / "DejaVuSerifCondensed.ttf"),
        "condensed-bold": Font(args.fonts / "DejaVuSerifCondensed-Bold.ttf"),
        "italic": Font(args.fonts / "DejaVuSerifCondensed-Italic.ttf"),
    }
    args.out.write_text(draw(fonts))


if __name__ == "__main__":
    main()
