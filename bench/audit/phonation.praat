# Glottal source from an explicit list of closures (one "time gain cut" triple a line, times on
# the sample grid), each cycle (closure to next closure) multiplied by its gain before the vocal tract,
# then five formants. The phonation settings differ from the accuracy benchmark's on purpose, so
# that these voices stay out of anything tuned on it. Saved at 32 bits so that the caller reads the
# noise-free voice without rounding.
form Voice
  sentence closures closures.txt
  real fs 44100
  real dur 2.0
  real f1 700
  real f2 1200
  real f3 2600
  real f4 3500
  real f5 4500
  real b1 80
  real b2 90
  real b3 120
  real b4 180
  real b5 250
  sentence out out.wav
endform
table = Read Table from whitespace-separated file: closures$
n = Get number of rows
pp = Create empty PointProcess: "pp", 0, dur
for i to n
  selectObject: table
  t = Get value: i, "time"
  selectObject: pp
  Add point: t
endfor
selectObject: pp
source = To Sound (phonation): fs, 1.0, 0.05, 0.6, 0.02, 2.0, 3.0
# Each pulse, from its opening to the end of its collision phase, takes its cycle's gain: the cuts
# lie in the closed phase (a quarter period after a closure), where the source is silent; a sample
# on a cut belongs to one side only.
half = 0.5 / fs
for i to n - 1
  selectObject: table
  t1 = Get value: i, "cut"
  t2 = Get value: i + 1, "cut"
  g = Get value: i, "gain"
  selectObject: source
  Formula (part): t1 - half, t2 - half, 1, 1, "self * " + fixed$(g, 8)
endfor
fg = Create FormantGrid: "fg", 0, dur, 5, 550, 1100, 60, 50
for k to 5
  Remove formant points between: k, 0, dur
  Remove bandwidth points between: k, 0, dur
endfor
Add formant point: 1, dur / 2, f1
Add formant point: 2, dur / 2, f2
Add formant point: 3, dur / 2, f3
Add formant point: 4, dur / 2, f4
Add formant point: 5, dur / 2, f5
Add bandwidth point: 1, dur / 2, b1
Add bandwidth point: 2, dur / 2, b2
Add bandwidth point: 3, dur / 2, b3
Add bandwidth point: 4, dur / 2, b4
Add bandwidth point: 5, dur / 2, b5
selectObject: source, fg
voice = Filter
Scale peak: 0.9
Save as 32-bit WAV file: out$
