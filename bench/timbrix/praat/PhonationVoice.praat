# A sustained vowel of another make than the suite's generators, for the accuracy benchmark only:
# glottal pulses placed at the closures listed in a text file (seconds, one a line), made by the
# phonation model, through four formants, peak 0.5, saved as a 16-bit WAVE file.
form Voice
  sentence times times.txt
  real fs 44100
  real dur 2.0
  real f1 700
  real f2 1200
  real f3 2600
  real f4 3600
  real b1 80
  sentence out out.wav
endform
strings = Read Strings from raw text file: times$
n = Get number of strings
pp = Create empty PointProcess: "pp", 0, dur
for i to n
  selectObject: strings
  t$ = Get string: i
  selectObject: pp
  Add point: number(t$)
endfor
selectObject: pp
snd = To Sound (phonation): fs, 1.0, 0.05, 0.7, 0.03, 3.0, 4.0
fg = Create FormantGrid: "fg", 0, dur, 4, 550, 1100, 60, 50
for k to 4
  Remove formant points between: k, 0, dur
  Remove bandwidth points between: k, 0, dur
endfor
Add formant point: 1, dur / 2, f1
Add formant point: 2, dur / 2, f2
Add formant point: 3, dur / 2, f3
Add formant point: 4, dur / 2, f4
Add bandwidth point: 1, dur / 2, b1
Add bandwidth point: 2, dur / 2, 90
Add bandwidth point: 3, dur / 2, 150
Add bandwidth point: 4, dur / 2, 200
selectObject: snd, fg
filt = Filter
Scale peak: 0.5
Save as WAV file: out$
