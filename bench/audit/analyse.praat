# Praat's own reading of a voice over the zone [tmin, tmax]: mean F0 (Hz), jitter (local, %),
# shimmer (local, dB) and harmonicity (cc, dB), tab-separated on one line, "-" where undefined.
form Analyse
  sentence wav voice.wav
  real tmin 0.5
  real tmax 1.5
endform
sound = Read from file: wav$
pitch = To Pitch (cc): 0, 75, 15, "no", 0.03, 0.45, 0.01, 0.35, 0.14, 600
f0 = Get mean: tmin, tmax, "Hertz"
selectObject: sound
pp = To PointProcess (periodic, cc): 75, 600
jitter = Get jitter (local): tmin, tmax, 0.0001, 0.02, 1.3
selectObject: sound, pp
shimmer = Get shimmer (local_dB): tmin, tmax, 0.0001, 0.02, 1.3, 1.6
selectObject: sound
harmonicity = To Harmonicity (cc): 0.01, 75, 0.1, 1.0
hnr = Get mean: tmin, tmax
procedure show: .v, .digits
  if .v = undefined
    .s$ = "-"
  else
    .s$ = fixed$(.v, .digits)
  endif
endproc
@show: f0, 3
a$ = show.s$
@show: jitter * 100, 4
b$ = show.s$
@show: shimmer, 4
c$ = show.s$
@show: hnr, 3
d$ = show.s$
writeInfoLine: a$, tab$, b$, tab$, c$, tab$, d$
