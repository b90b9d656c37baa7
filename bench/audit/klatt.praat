# A voice from Praat's formant synthesiser: a pitch tier (one "time f0" pair a line) and five oral
# formants; the voicing amplitude is held for each cycle at its gain (one "gain" a line, cycle by
# cycle), stepping at the closures the synthesiser itself places. Writes the noise-free voice at 32
# bits and those closures, one a line, since only the synthesiser knows them.
form Voice
  sentence pitch pitch.txt
  sentence gains gains.txt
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
  sentence closuresOut closures.txt
endform
kg = Create KlattGrid: "kg", 0, dur, 5, 0, 0, 0, 0, 0, 0
pitchTable = Read Table from whitespace-separated file: pitch$
n = Get number of rows
for i to n
  selectObject: pitchTable
  t = Get value: i, "time"
  f = Get value: i, "f0"
  selectObject: kg
  Add pitch point: t, f
endfor
selectObject: kg
f[1] = f1
f[2] = f2
f[3] = f3
f[4] = f4
f[5] = f5
b[1] = b1
b[2] = b2
b[3] = b3
b[4] = b4
b[5] = b5
for k to 5
  Add oral formant frequency point: k, dur / 2, f[k]
  Add oral formant bandwidth point: k, dur / 2, b[k]
endfor
Add voicing amplitude point: dur / 2, 90
pp = Extract PointProcess (glottal closures)
np = Get number of points
gainTable = Read Table from whitespace-separated file: gains$
ng = Get number of rows
selectObject: kg
Remove voicing amplitude points between: 0, dur
for i to np - 1
  selectObject: pp
  t1 = Get time from index: i
  t2 = Get time from index: i + 1
  selectObject: gainTable
  g = Get value: 1 + ((i - 1) mod ng), "gain"
  selectObject: kg
  Add voicing amplitude point: t1 + 0.00001, 90 + 20 * log10(g)
  Add voicing amplitude point: t2 - 0.00001, 90 + 20 * log10(g)
endfor
selectObject: kg
pp2 = Extract PointProcess (glottal closures)
np2 = Get number of points
deleteFile: closuresOut$
for i to np2
  t = Get time from index: i
  appendFileLine: closuresOut$, fixed$(t, 9)
endfor
selectObject: kg
voice = To Sound
Scale peak: 0.9
Save as 32-bit WAV file: out$
