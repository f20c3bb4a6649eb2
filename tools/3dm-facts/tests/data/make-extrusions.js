// Makes extrusions-v7.3dm with the 3dm oracle (run from its folder: NODE_PATH=node_modules node make-extrusions.js OUT);
// the .facts files beside it are the oracle's dump of it and of its own version-4 conversion of it.
const fs = require('fs');
const rhino3dm = require('rhino3dm');
rhino3dm().then((m) => {
  const f = new m.File3dm();
  const add = (g) => { if (g) f.objects().add(g, null); else console.log('null geometry'); };
  const circle = new m.Circle([1, 2, 0], 3);
  add(m.Extrusion.createCylinderExtrusion(new m.Cylinder(circle, 5), true, true));
  add(m.Extrusion.createCylinderExtrusion(new m.Cylinder(circle, 5), false, false));
  add(m.Extrusion.createPipeExtrusion(new m.Cylinder(circle, 5), 1.5, true, true));
  const pts = [[0,0,0],[4,0,0],[4,1,0],[2,3,0],[0,1,0],[0,0,0]];
  const pl = new m.PolylineCurve(pts);
  add(m.Extrusion.create(pl, 7, true));
  add(m.Extrusion.create(pl, -2, false));
  const nc = m.NurbsCurve.create(true, 3, [[0,0,0],[3,-1,0],[5,2,0],[2,5,0],[-1,3,0]]);
  add(m.Extrusion.create(nc, 4, true));
  const o = new m.File3dmWriteOptions(); o.version = 7;
  fs.writeFileSync(process.argv[2], f.toByteArrayOptions(o));
  console.log('objects', f.objects().count);
});
