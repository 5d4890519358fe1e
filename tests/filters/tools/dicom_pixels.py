# Prints what pydicom decodes of a DICOM file: its photometric
# interpretation and the shape of the first frame, then its samples.
import sys, pydicom, numpy as np
from pydicom.uid import ImplicitVRLittleEndian, ExplicitVRLittleEndian, ExplicitVRBigEndian
d = pydicom.dcmread(sys.argv[1], force=True)
if 'TransferSyntaxUID' not in d.file_meta:
    d.file_meta.TransferSyntaxUID = ImplicitVRLittleEndian if d.is_implicit_VR else (ExplicitVRLittleEndian if d.is_little_endian else ExplicitVRBigEndian)
a = d.pixel_array
if int(d.get('NumberOfFrames', 1) or 1) > 1: a = a[0]
print(d.get('PhotometricInterpretation', ''), *a.shape)
sys.stdout.write(' '.join(map(str, a.astype(np.int64).ravel())))
