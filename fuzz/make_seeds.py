#!/usr/bin/env python3
"""Writes the small seed files the fuzz targets start from, into fuzz/seeds/<reader>/, and
the hostile files that once went wrong into fuzz/regressions/.

Every seed is built here from its format's rules; the JPEG seeds are encoded by cjpeg
from a pixmap made here. The content target starts from all of them.
"""
import os
import shutil
import struct
import subprocess
import tempfile
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "seeds")


def pattern(width, height, channels, levels=256):
    return [[[(x * 37 + y * 91 + c * 53) % levels for c in range(channels)] for x in range(width)] for y in range(height)]


def write(reader, name, data):
    folder = os.path.join(ROOT, reader)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


# ---- PBM, PGM, PPM
def pnm_seeds():
    w, h = 5, 3
    px = pattern(w, h, 3)
    bits = [[px[y][x][0] & 1 for x in range(w)] for y in range(h)]
    p1 = "P1\n# bits\n%d %d\n" % (w, h) + "\n".join("".join(str(b) for b in row) for row in bits) + "\n"
    p2 = "P2 %d %d 15\n" % (w, h) + "\n".join(" ".join(str(p[0] % 16) for p in row) for row in px) + "\n"
    p3 = "P3\n%d %d\n65535\n" % (w, h) + "\n".join(" ".join("%d %d %d" % tuple(v * 257 for v in p) for p in row) for row in px) + "\n"
    p4 = b"P4\n%d %d\n" % (w, h) + bytes(sum(b << (7 - i) for i, b in enumerate(row)) for row in bits)
    p5 = b"P5 %d %d 255\n" % (w, h) + bytes(p[1] for row in px for p in row)
    p6 = b"P6\n%d %d\n200\n" % (w, h) + bytes(v % 201 for row in px for p in row for v in p)
    for name, data in [("p1.pbm", p1.encode()), ("p2.pgm", p2.encode()), ("p3.ppm", p3.encode()),
                       ("p4.pbm", p4), ("p5.pgm", p5), ("p6.ppm", p6)]:
        write("pnm", name, data)


# ---- PCX
def pcx_encode(line):
    out = bytearray()
    i = 0
    while i < len(line):
        run = 1
        while i + run < len(line) and line[i + run] == line[i] and run < 63:
            run += 1
        if run > 1 or line[i] >= 192:
            out += bytes([192 | run, line[i]])
        else:
            out.append(line[i])
        i += run
    return bytes(out)


def pcx_file(version, bpp, planes, width, height, plane_rows, color_map=b"", trailer=b""):
    bpl = len(plane_rows[0][0])
    header = struct.pack("<BBBBhhhhHH", 10, version, 1, bpp, 0, 0, width - 1, height - 1, 72, 72)
    header += color_map.ljust(48, b"\0") + bytes([0, planes]) + struct.pack("<HH", bpl, 1)
    header = header.ljust(128, b"\0")
    raster = b"".join(pcx_encode(b"".join(row)) for row in plane_rows)
    return header + raster + trailer


def pcx_seeds():
    w, h = 6, 3
    px = pattern(w, h, 3)
    packed = lambda bits: bytes(sum(b << (7 - i) for i, b in enumerate(bits[j:j + 8])) for j in range(0, len(bits), 8)).ljust(2, b"\0")
    mono = [[packed([px[y][x][0] & 1 for x in range(w)])] for y in range(h)]
    write("pcx", "mono.pcx", pcx_file(5, 1, 1, w, h, mono))
    planes4 = [[packed([(px[y][x][0] >> k) & 1 for x in range(w)]) for k in range(4)] for y in range(h)]
    color_map = bytes(range(0, 48 * 5, 5))
    write("pcx", "sixteen_v3.pcx", pcx_file(3, 1, 4, w, h, planes4))
    write("pcx", "sixteen_v5.pcx", pcx_file(5, 1, 4, w, h, planes4, color_map))
    indexed = [[bytes([200, 200, 200, 200, 7, 9])] for y in range(h)]
    palette = b"\x0c" + bytes((i * 3 + c) % 256 for i in range(256) for c in range(3))
    write("pcx", "indexed.pcx", pcx_file(5, 8, 1, w, h, indexed, trailer=palette))
    rgb = [[bytes(px[y][x][c] for x in range(w)) + b"\0" * 2 for c in range(3)] for y in range(h)]
    write("pcx", "rgb.pcx", pcx_file(5, 8, 3, w, h, rgb))


# ---- BMP
def bmp_file(bits, width, height, rows, palette=(), compression=0, data=None, top_down=False):
    colors = b"".join(bytes([b, g, r, 0]) for r, g, b in palette)
    if data is None:
        stride = (bits * width + 31) // 32 * 4
        data = b"".join(row.ljust(stride, b"\0") for row in reversed(rows if not top_down else rows[::-1]))
    info = struct.pack("<IiiHHIIiiII", 40, width, -height if top_down else height, 1, bits, compression,
                       len(data), 2835, 2835, len(palette), 0)
    offset = 14 + len(info) + len(colors)
    return b"BM" + struct.pack("<IHHI", offset + len(data), 0, 0, offset) + info + colors + data


def bmp_seeds():
    w, h = 7, 3
    px = pattern(w, h, 3)
    gray16 = [(i * 17,) * 3 for i in range(16)]
    gray256 = [(i, i, i) for i in range(256)]
    packbits = lambda vals, bits: bytes(
        sum(v << (8 - bits - bits * k) for k, v in enumerate(vals[j:j + 8 // bits])) for j in range(0, len(vals), 8 // bits))
    write("bmp", "bits1.bmp", bmp_file(1, w, h, [packbits([p[0] & 1 for p in row], 1) for row in px], [(0, 0, 0), (255, 255, 255)]))
    write("bmp", "bits4.bmp", bmp_file(4, w, h, [packbits([p[0] % 16 for p in row], 4) for row in px], gray16))
    write("bmp", "bits8.bmp", bmp_file(8, w, h, [bytes(p[1] for p in row) for row in px], gray256))
    write("bmp", "bits24.bmp", bmp_file(24, w, h, [bytes(v for p in row for v in p[::-1]) for row in px]))
    write("bmp", "topdown24.bmp", bmp_file(24, w, h, [bytes(v for p in row for v in p[::-1]) for row in px], top_down=True))
    # RLE8: a run, an absolute stretch, a delta, end of line and end of bitmap.
    rle8 = bytes([3, 5, 0, 4, 1, 2, 3, 4, 0, 0, 2, 9, 0, 2, 1, 0, 4, 6, 0, 0, 0, 1])
    write("bmp", "rle8.bmp", bmp_file(8, w, h, None, gray256, compression=1, data=rle8))
    rle4 = bytes([4, 0x12, 0, 3, 0x34, 0x50, 0, 0, 7, 0xAB, 0, 0, 0, 2, 1, 0, 2, 0xCD, 0, 1])
    write("bmp", "rle4.bmp", bmp_file(4, w, h, None, gray16, compression=2, data=rle4))
    # The OS/2 form: a 12-byte header and 3-byte colour entries.
    core = struct.pack("<IHHHH", 12, w, h, 1, 8)
    colors = b"".join(bytes([i, i, i]) for i in range(256))
    data = b"".join(bytes(p[2] for p in row).ljust(8, b"\0") for row in reversed(px))
    offset = 14 + 12 + len(colors)
    write("bmp", "os2.bmp", b"BM" + struct.pack("<IHHI", offset + len(data), 0, 0, offset) + core + colors + data)


# ---- PNG
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def png_rows(samples_per_pixel, depth, rows):
    out = b""
    for row in rows:
        if depth < 8:
            per = 8 // depth
            vals = [v for p in row for v in p]
            line = bytes(sum(v << (8 - depth - depth * k) for k, v in enumerate(vals[j:j + per])) for j in range(0, len(vals), per))
        elif depth == 16:
            line = b"".join(struct.pack(">H", v * 257) for p in row for v in p)
        else:
            line = bytes(v for p in row for v in p)
        out += b"\0" + line
    return out


ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]


def png_file(width, height, color_type, depth, pixels, extra=b"", interlace=0):
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[color_type]
    if interlace:
        raw = b""
        for x0, y0, dx, dy in ADAM7:
            sub = [[pixels[y][x] for x in range(x0, width, dx)] for y in range(y0, height, dy)]
            if sub and sub[0]:
                raw += png_rows(channels, depth, sub)
    else:
        raw = png_rows(channels, depth, pixels)
    ihdr = struct.pack(">IIBBBBB", width, height, depth, color_type, 0, 0, interlace)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + extra + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")


def png_seeds():
    w, h = 9, 5
    px = pattern(w, h, 4)
    pick = lambda channels, levels: [[[p[c] % levels for c in range(channels)] for p in row] for row in px]
    gama = chunk(b"gAMA", struct.pack(">I", 45455))
    write("png", "gray1.png", png_file(w, h, 0, 1, pick(1, 2)))
    write("png", "gray4.png", png_file(w, h, 0, 4, pick(1, 16), gama))
    write("png", "gray16.png", png_file(w, h, 0, 16, pick(1, 256)))
    write("png", "grayalpha.png", png_file(w, h, 4, 8, pick(2, 256), chunk(b"bKGD", struct.pack(">H", 100))))
    write("png", "rgb.png", png_file(w, h, 2, 8, pick(3, 256), gama))
    write("png", "rgba_interlaced.png", png_file(w, h, 6, 8, pick(4, 256), chunk(b"bKGD", struct.pack(">HHH", 1, 2, 3)), interlace=1))
    plte = chunk(b"PLTE", bytes((i * 40 + c * 80) % 256 for i in range(6) for c in range(3)))
    trns = chunk(b"tRNS", bytes([0, 128, 255]))
    plte4 = chunk(b"PLTE", bytes((i * 60 + c * 80) % 256 for i in range(4) for c in range(3)))
    write("png", "palette2.png", png_file(w, h, 3, 2, pick(1, 4), plte4 + trns))
    write("png", "palette8.png", png_file(w, h, 3, 8, pick(1, 6), plte))


# ---- JPEG
def jpeg_seeds():
    if shutil.which("cjpeg") is None:
        print("cjpeg not found: JPEG seeds left as they are")
        return
    w, h = 19, 11
    px = pattern(w, h, 3)
    with tempfile.TemporaryDirectory() as tmp:
        source = os.path.join(tmp, "source.ppm")
        with open(source, "wb") as f:
            f.write(b"P6 %d %d 255\n" % (w, h) + bytes(v for row in px for p in row for v in p))
        for name, options in [("baseline.jpg", []), ("progressive.jpg", ["-progressive"]),
                              ("gray.jpg", ["-grayscale"]), ("restart.jpg", ["-restart", "1B", "-sample", "1x1"]),
                              ("optimized.jpg", ["-optimize", "-quality", "30"])]:
            data = subprocess.run(["cjpeg", *options, source], check=True, capture_output=True).stdout
            write("jpeg", name, data)


# ---- Hostile and unusual files that once went wrong, kept in fuzz/regressions/
REGRESSIONS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "regressions")


def regression(name, data):
    os.makedirs(REGRESSIONS, exist_ok=True)
    with open(os.path.join(REGRESSIONS, name), "wb") as f:
        f.write(data)


def jpeg_segments(data):
    """(marker, start, end) of every segment after SOI; a scan runs to the next marker."""
    at, segments = 2, []
    while at + 1 < len(data):
        marker = data[at + 1]
        if marker == 0xD9 or at + 3 >= len(data):
            segments.append((marker, at, len(data)))
            break
        end = at + 2 + (data[at + 2] << 8 | data[at + 3])
        if marker == 0xDA:
            while end + 1 < len(data) and not (data[end] == 0xFF and data[end + 1] != 0 and data[end + 1] & 0xF8 != 0xD0):
                end += 1
        segments.append((marker, at, end))
        at = end
    return segments


def regression_files():
    # A binary pixmap short of its last byte: the rows it holds are kept.
    w = h = 40
    regression("cut_p6.ppm", b"P6 %d %d 255\n" % (w, h) + bytes((i * 7) % 256 for i in range(3 * w * h - 1)))
    # Pixels after a gap behind the colour table, where bfOffBits puts them.
    table = bytes([0, 0, 0, 0, 255, 255, 255, 0])
    gapped = bmp_file(8, 4, 2, [bytes([1, 0, 1, 0]), bytes([0, 1, 0, 1])], palette=[(0, 0, 0), (255, 255, 255)])
    offset = 14 + 40 + len(table)
    gapped = gapped[:10] + struct.pack("<I", offset + 6) + gapped[14:offset] + bytes(6) + gapped[offset:]
    regression("gap_after_table.bmp", gapped)
    # Run-length data without its size in the header.
    rle = bmp_file(8, 4, 2, None, palette=[(0, 0, 0), (255, 255, 255)], compression=1, data=bytes([4, 1, 0, 0, 2, 1, 0, 1]))
    regression("rle8_size0.bmp", rle[:34] + struct.pack("<I", 0) + rle[38:])
    # Pixels that index past the colour table, in a BMP and a PNG.
    regression("index_past_table.bmp", bmp_file(8, 4, 1, [bytes([0, 1, 7, 200])], palette=[(0, 0, 0), (255, 255, 255)]))
    regression("index_past_plte.png", png_file(4, 1, 3, 8, [[[0], [1], [5], [9]]], extra=chunk(b"PLTE", bytes([10, 20, 30, 40, 50, 60]))))
    # A progressive file whose last scan repeats far beyond what any encoder writes, and a
    # baseline file whose frame claims 65500 x 65500.
    seeds = os.path.join(ROOT, "jpeg")
    with open(os.path.join(seeds, "progressive.jpg"), "rb") as f:
        progressive = f.read()
    segments = jpeg_segments(progressive)
    scan = [s for s in segments if s[0] == 0xDA][-1]
    end = segments[-1][1]
    regression("endless_scans.jpg", progressive[:end] + progressive[scan[1]:scan[2]] * 200 + b"\xff\xd9")
    with open(os.path.join(seeds, "baseline.jpg"), "rb") as f:
        baseline = bytearray(f.read())
    frame = next(s for s in jpeg_segments(baseline) if s[0] == 0xC0)
    baseline[frame[1] + 5:frame[1] + 9] = struct.pack(">HH", 65500, 65500)
    regression("huge_frame.jpg", bytes(baseline))
    # A palette suggestion that claims 1,375,731,724 bytes in a file of 132: its length must not
    # be allocated before the file is found too short.
    ihdr = chunk(b"IHDR", struct.pack(">IIBBBBB", 61, 1, 8, 2, 0, 0, 0))
    splt = struct.pack(">I", 1375731724) + b"sPLT" + b"colours\0\x08"
    head = b"\x89PNG\r\n\x1a\n" + ihdr + splt
    regression("splt_past_end.png", head + bytes((i * 29) % 256 for i in range(132 - len(head))))


def main():
    content = os.path.join(ROOT, "content")
    shutil.rmtree(content, ignore_errors=True)
    for make in (pnm_seeds, pcx_seeds, bmp_seeds, png_seeds, jpeg_seeds, regression_files):
        make()
    os.makedirs(content)
    for reader in ("pnm", "pcx", "bmp", "png", "jpeg"):
        folder = os.path.join(ROOT, reader)
        for name in sorted(os.listdir(folder)):
            shutil.copy(os.path.join(folder, name), os.path.join(content, name))


if __name__ == "__main__":
    main()
