# Writes one DXF file per entity kind into the folder given, with ezdxf, and
# prints for each what ezdxf reads back from it, in the importer's terms:
#   <file> Line x1 y1 x2 y2 | Arc cx cy r start sweep | Text x y height rotation
# (lengths as written, angles in turns, a whole circle with sweep 0).
# References are expanded into the placed copies of their blocks.
import math, os, sys
import ezdxf

folder = sys.argv[1]

def turns(degrees):
    t = (degrees / 360.0) % 1.0
    return 0.0 if abs(t - 1.0) < 1e-12 else t

def rows(e, out):
    t = e.dxftype()
    if t == 'LINE':
        out.append('Line %.17g %.17g %.17g %.17g' % (e.dxf.start.x, e.dxf.start.y, e.dxf.end.x, e.dxf.end.y))
    elif t == 'CIRCLE':
        out.append('Arc %.17g %.17g %.17g 0 0' % (e.dxf.center.x, e.dxf.center.y, e.dxf.radius))
    elif t == 'ARC':
        sweep = turns(e.dxf.end_angle - e.dxf.start_angle)
        out.append('Arc %.17g %.17g %.17g %.17g %.17g' % (e.dxf.center.x, e.dxf.center.y, e.dxf.radius,
                                                          turns(e.dxf.start_angle), sweep))
    elif t in ('TEXT', 'ATTRIB'):
        out.append('Text %.17g %.17g %.17g %.17g' % (e.dxf.insert.x, e.dxf.insert.y, e.dxf.height,
                                                     turns(e.dxf.get('rotation', 0))))
    elif t == 'POLYLINE':
        for v in e.virtual_entities():
            rows(v, out)
    elif t == 'INSERT':
        for v in e.virtual_entities():
            rows(v, out)
        for a in e.attribs:
            rows(a, out)
    elif t == 'SPLINE':
        pts = list(e.fit_points)
        for a, b in zip(pts, pts[1:]):
            out.append('Line %.17g %.17g %.17g %.17g' % (a[0], a[1], b[0], b[1]))

def save(name, doc):
    path = os.path.join(folder, name + '.dxf')
    doc.saveas(path)
    back = ezdxf.readfile(path)
    out = []
    for e in back.modelspace():
        rows(e, out)
    for r in out:
        print(name, r)

d = ezdxf.new('R12'); m = d.modelspace()
m.add_line((1.25, 2.5), (-3.75, 4.125)); m.add_line((0, 0), (1e-3, 7))
save('line', d)

d = ezdxf.new('R12'); m = d.modelspace()
m.add_circle((1.5, -2.25), 0.75); m.add_arc((0, 0), 2.5, 350, 10); m.add_arc((3, 3), 1, 45, 300)
save('arc', d)

d = ezdxf.new('R12'); m = d.modelspace()
m.add_polyline2d([(0, 0, 0, 0, 1), (2, 0, 0, 0, -0.5), (3, 1, 0, 0, 0), (4, 0)], format='xyseb')
m.add_polyline2d([(0, 5, 0, 0, 0.3), (1, 6, 0, 0, 0), (2, 5, 0, 0, 0)], format='xyseb', close=True)
save('polyline', d)

d = ezdxf.new('R12'); m = d.modelspace()
m.add_text('Hello', dxfattribs={'insert': (1, 2), 'height': 0.25, 'rotation': 30})
m.add_text('World', dxfattribs={'insert': (-1, 0.5), 'height': 0.1})
save('text', d)

d = ezdxf.new('R12')
b = d.blocks.new('PIN', base_point=(1, 1))
b.add_line((1, 1), (2, 1)); b.add_circle((2, 1), 0.25); b.add_arc((1, 1), 0.5, 0, 90)
b.add_text('P', dxfattribs={'insert': (1.5, 1.2), 'height': 0.1})
m = d.modelspace()
m.add_blockref('PIN', (10, 0), dxfattribs={'xscale': 2, 'yscale': 2, 'rotation': 90})
m.add_blockref('PIN', (-3, 4), dxfattribs={'xscale': 0.5, 'yscale': 0.5, 'rotation': 30})
save('insert', d)

d = ezdxf.new('R12')
inner = d.blocks.new('B', base_point=(0, 0))
inner.add_line((0, 0), (1, 0)); inner.add_arc((0, 0), 1, 0, 45)
outer = d.blocks.new('A', base_point=(1, 0))
outer.add_blockref('B', (2, 1), dxfattribs={'xscale': 0.5, 'yscale': 0.5, 'rotation': 45})
outer.add_line((1, 0), (1, 3))
m = d.modelspace()
m.add_blockref('A', (5, 5), dxfattribs={'xscale': 2, 'yscale': 2, 'rotation': 90})
save('nested', d)

d = ezdxf.new('R2000'); m = d.modelspace()
m.add_spline([(0, 0), (1, 2), (3, 1), (4, 4)])
save('spline', d)
