#!/usr/bin/env python3
# Makes v1-objects.3dm, a version-1 archive of the kinds the reader takes: layers with clashing names, a mesh with
# normals and texture points, objects with materials of their own (colour and shine, transparency, texture and bump
# maps, a render material name), a spot light, an annotation, a hidden object naming its real layer and a reference
# past the layer table (python3 make-v1-objects.py OUT). v1-objects.facts is the 3dm oracle's dump of it.
import struct
import sys


def chunk(tc, content):
    return struct.pack('<II', tc, len(content)) + content


def short(tc, value):
    return struct.pack('<II', tc, value & 0xFFFFFFFF)


END = short(0xFFFFFFFF, 0)


def text(s):
    b = s.encode()
    return struct.pack('<i', len(b)) + b


def layer(name):
    return chunk(0x00400010, chunk(0x00400011, text(name)) + END)


def layer_ref(index):
    return short(0xA0000001, index)


def point(attributes, p=(1.0, 2.0, 3.0)):
    return chunk(0x00100001, struct.pack('<3d', *p) + attributes + END)


def mesh(attributes):
    g = struct.pack('<4i', 4, 2, 1, 1) + struct.pack('<6d', 0, 0, 0, 10, 20, 1)
    g += struct.pack('<12H', 0, 0, 0, 65535, 0, 0, 65535, 65535, 65535, 0, 65535, 0)
    g += struct.pack('<8H', 0, 1, 2, 3, 0, 1, 2, 2)
    g += struct.pack('<12b', *([127, 0, -127] * 4)) + struct.pack('<8H', 0, 65535, 65535, 0, 65535, 65535, 0, 0)
    return chunk(0x00100015, chunk(0x00100017, g) + attributes + END)


def light(attributes):
    return chunk(0x00800001, struct.pack('<12d', 0, 0, 0, 1, 0, 0, 0, 1, 0, 2, 5, 0.5) + attributes + END)


def hidden_on(name):
    xid = b'RhHidePrevLayer'
    return chunk(0x40000001, struct.pack('<ii', len(xid), len(name)) + xid + name.encode())


body = (layer('A') + layer('a') + layer(' B  ') +
        mesh(layer_ref(1) + short(0x80400001, 0x00112233)) +
        light(short(0x80400001, 0x123456)) +
        chunk(0x00200004, bytes(8)) +
        point(short(0x80400001, 0x32FF8000), (0, 0, 0)) +
        point(short(0x80400004, 51), (1, 0, 0)) +
        point(chunk(0x00400002, text('wood.bmp')) + chunk(0x00400003, text('bump.bmp')), (2, 0, 0)) +
        point(chunk(0x00400007, struct.pack('<i', 1) + text('Gold')), (3, 0, 0)) +
        point(layer_ref(2) + hidden_on('A'), (4, 0, 0)) +
        point(layer_ref(9), (5, 0, 0)))
with open(sys.argv[1], 'wb') as out:
    out.write(b'3D Geometry File Format        1' + struct.pack('<II', 1, 0) + body)
