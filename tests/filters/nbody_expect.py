# Computes, independently of the program, where the n-body viewer must put the
# bodies of the three-frame data set of nbody_test.cpp after each key, with
# their sizes and colours: prints the rows of its expectation table.
# Run with a python3 that has numpy.
import numpy as np
frames = [
  [(0,0.05,1,2,3),(1,1,-4,5,-6),(2,20,7,-8,9)],
  [(0,0.05,2,3,4),(1,1,-3,6,-5),(2,20,8,-7,10)],
  [(0,0.05,3,4,5),(1,1,-2,7,-4),(2,20,9,-6,11)],
]
def project(p, a, b, c):
    a, b, c = 2*np.pi*np.array([a, b, c])
    rz = np.array([[np.cos(c), -np.sin(c), 0], [np.sin(c), np.cos(c), 0], [0, 0, 1]])
    q = rz @ p                      # x1, y1, z
    ry = np.array([[np.cos(b), 0, -np.sin(b)], [0, 1, 0], [np.sin(b), 0, np.cos(b)]])
    r = ry @ q                      # x2, y1, z2
    rx = np.array([[1, 0, 0], [0, np.cos(a), -np.sin(a)], [0, np.sin(a), np.cos(a)]])
    # depth = y1 cos a - z2 sin a ; v = y1 sin a + z2 cos a
    yz = rx[1:,1:] @ r[1:]
    depth, v = yz
    s = (depth + 250) / 250
    return r[0] / s, v / s
def colour(m):
    if m <= 0.1: f = (1,0,0)
    elif m <= 0.333333: f = (1,(m-0.1)/0.233333,0)
    elif m < 1: f = (1,1,(m-0.333333)/0.666666)
    elif m == 1: f = (1,1,1)
    elif m < 3.333333: f = ((3.333333-m)/2.333333,1,1)
    elif m <= 10: f = (0,(10-m)/6.666666,1)
    else: f = (0,0,1)
    r,g,b = (int(x*255) for x in f)
    return (r<<16)|(g<<8)|b
states = []
phase = 0.0
def turn(d):
    global phase
    phase = phase + d; phase -= np.floor(phase)
states.append(("import", 0, 0.0))
states.append(("'.'", 1, 0.0))
turn(1/360); states.append(("'#,'", 1, phase))
states.append(("'.'", 2, phase))
turn(-1/360); turn(-1/360); states.append(("'#.' twice", 2, phase))
states.append(("','", 1, phase))
for name, f, ph in states:
    print('        {"%s", %d, {' % (name.replace('"','\\"'), f))
    for (i,m,x,y,z) in frames[f]:
        px, py = project(np.array([x,y,z],float), 0.0625, 12.5/360, ph)
        print('             {%.9f, %.9f, %.4f, 0x%06X},' % (px, py, 0.05*m, colour(m)))
    print('         }},')
