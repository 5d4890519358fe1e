#!/usr/bin/python3
# The other programs' answers the pixel tests compare with:
#   warp IMAGE OUT m00 m01 m02 m10 m11 m12
#       OpenCV's bilinear warpAffine of the colour image, the matrix taking
#       each output pixel to its source point (rows down), border 0; the
#       blue, green, red bytes of every pixel written to OUT.
#   sources GREY.f32 COLUMNS ROWS
#       sep's background and sources of a float image (rows top first):
#       one line "x y a" per source, x and y in pixels from the top left.
#   hsv
#       colorsys's conversions over a grid: lines "rgb r g b h s v" and
#       "hsv h s v r g b", every number to 17 digits.
#   flood RAW OUT COLUMNS ROWS CHANNELS TYPE X Y DIFF NEW CONNECTIVITY
#       OpenCV's floodFill with a fixed range of +-DIFF around the seed
#       (column X, row Y) on the raw samples (TYPE u8 or f32, rows top
#       first, CHANNELS 1 or 3), NEW in every channel, 4 or 8 neighbours;
#       the samples written to OUT, and the CPU seconds of the fill printed.
import sys


def warp(image, out, m):
    import cv2
    import numpy as np
    cv2.setNumThreads(1)
    source = cv2.imread(image, cv2.IMREAD_COLOR)
    matrix = np.array(m, dtype=np.float64).reshape(2, 3)
    rows, columns = source.shape[:2]
    result = cv2.warpAffine(source, matrix, (columns, rows), flags=cv2.INTER_LINEAR | cv2.WARP_INVERSE_MAP,
                            borderMode=cv2.BORDER_CONSTANT, borderValue=0)
    result.tofile(out)


def sources(grey, columns, rows):
    import numpy as np
    import sep
    data = np.fromfile(grey, dtype=np.float32).reshape(rows, columns).astype(np.float64)
    background = sep.Background(data)
    found = sep.extract(data - background, 3, err=background.globalrms)
    for s in found:
        print("%.3f %.3f %.3f" % (s["x"], s["y"], s["a"]))


def hsv():
    import colorsys
    steps = [i / 8 for i in range(9)] + [0.3, 0.7]
    for r in steps:
        for g in steps:
            for b in steps:
                print("rgb %.17g %.17g %.17g %.17g %.17g %.17g" % ((r, g, b) + colorsys.rgb_to_hsv(r, g, b)))
    for h in [i / 24 for i in range(24)] + [0.1, 0.45, 0.99]:
        for s in [0, 0.25, 0.6, 1]:
            for v in [0, 0.3, 1]:
                print("hsv %.17g %.17g %.17g %.17g %.17g %.17g" % ((h, s, v) + colorsys.hsv_to_rgb(h, s, v)))


def flood(raw, out, columns, rows, channels, kind, x, y, diff, new, connectivity):
    import time
    import cv2
    import numpy as np
    cv2.setNumThreads(1)
    dtype = np.uint8 if kind == "u8" else np.float32
    shape = (rows, columns) if channels == 1 else (rows, columns, channels)
    image = np.fromfile(raw, dtype=dtype).reshape(shape).copy()
    band = (diff,) * 3
    start = time.process_time()
    cv2.floodFill(image, None, (x, y), (new,) * 3, band, band, connectivity | cv2.FLOODFILL_FIXED_RANGE)
    print("%.6f" % (time.process_time() - start))
    image.tofile(out)


if __name__ == "__main__":
    mode = sys.argv[1]
    if mode == "warp":
        warp(sys.argv[2], sys.argv[3], [float(v) for v in sys.argv[4:10]])
    elif mode == "sources":
        sources(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]))
    elif mode == "hsv":
        hsv()
    elif mode == "flood":
        a = sys.argv[2:]
        flood(a[0], a[1], int(a[2]), int(a[3]), int(a[4]), a[5], int(a[6]), int(a[7]), float(a[8]), float(a[9]),
              int(a[10]))
