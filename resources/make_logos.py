#!/usr/bin/env python3
"""Draws the program's pictures with plain code and writes them as resources.

The mark is a "T" whose right side grows into three rising bars (books that
add up). Each output file is a picture resource: 32-bit little-endian width
and height, then width x height pixels of blue, green, red, alpha bytes,
colours premultiplied by alpha, top row first.

  LOGOC   304 x 240  the mark for light colour sets (transparent background)
  LOGOD   304 x 240  the mark for dark colour sets
  LOGOT   304 x 240  the mark in white on a blue tile (older Classic header, light)
  LOGOTD  304 x 240  the same on a night-blue tile (dark)
  APPICON 128 x 128  the window's icon: the mark on a blue tile

Run from anywhere: python3 resources/make_logos.py
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
SS = 4  # samples per pixel along each axis


def round_rect(x0, y0, x1, y1, r):
    """A test for points inside a rectangle with corners of radius r."""
    def inside(x, y):
        if x < x0 or x >= x1 or y < y0 or y >= y1:
            return False
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    return inside


def mark(ox, oy, k):
    """The T and its bars, placed at (ox, oy) and scaled by k, in a 304 x 240 design box."""
    def rr(x0, y0, x1, y1, r):
        return round_rect(ox + x0 * k, oy + y0 * k, ox + x1 * k, oy + y1 * k, r * k)
    stem = [rr(18, 24, 236, 76, 20), rr(100, 24, 152, 216, 20)]
    bars = [rr(174, 160, 202, 216, 10), rr(212, 128, 240, 216, 10), rr(250, 96, 278, 216, 10)]
    return stem, bars


def render(w, h, layers):
    """layers: list of (colour (r, g, b), [shape tests]) drawn in order over transparency."""
    out = bytearray(struct.pack('<II', w, h))
    n = SS * SS
    for py in range(h):
        for px in range(w):
            r = g = b = a = 0
            for sy in range(SS):
                y = py + (sy + 0.5) / SS
                for sx in range(SS):
                    x = px + (sx + 0.5) / SS
                    colour = None
                    for c, shapes in layers:
                        for s in shapes:
                            if s(x, y):
                                colour = c
                                break
                    if colour:
                        r += colour[0]
                        g += colour[1]
                        b += colour[2]
                        a += 255
            # Opaque samples averaged: the result is already premultiplied.
            out += bytes((round(b / n), round(g / n), round(r / n), round(a / n)))
    return bytes(out)


def write(name, data):
    with open(os.path.join(HERE, name + '.bin'), 'wb') as f:
        f.write(data)


BLUE = (0, 74, 173)
AMBER = (245, 166, 35)
LIGHT_BLUE = (159, 196, 255)
DARK_AMBER = (245, 181, 68)
WHITE = (255, 255, 255)
NIGHT = (30, 58, 95)


def main():
    stem, bars = mark(0, 0, 1.0)
    write('LOGOC', render(304, 240, [(BLUE, stem), (AMBER, bars)]))
    write('LOGOD', render(304, 240, [(LIGHT_BLUE, stem), (DARK_AMBER, bars)]))

    tile = [round_rect(0, 0, 304, 240, 40)]
    stem, bars = mark(304 * 0.14, 240 * 0.14, 0.72)
    write('LOGOT', render(304, 240, [(BLUE, tile), (WHITE, stem), (AMBER, bars)]))
    write('LOGOTD', render(304, 240, [(NIGHT, tile), (WHITE, stem), (DARK_AMBER, bars)]))

    tile = [round_rect(0, 0, 128, 128, 24)]
    k = 0.34
    stem, bars = mark((128 - 304 * k) / 2, (128 - 240 * k) / 2 + 2, k)
    write('APPICON', render(128, 128, [(BLUE, tile), (WHITE, stem), (AMBER, bars)]))


if __name__ == '__main__':
    main()
