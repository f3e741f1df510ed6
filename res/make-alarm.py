#!/usr/bin/env python3
# Synthesises the alarm chime: two soft bell notes, E6 then C6 (a falling
# major third), each a sine with two quieter overtones, a 10 ms raised-cosine attack and an
# exponential decay. Mono, 22050 Hz, 16-bit PCM.
import math, struct, sys, wave

RATE = 22050
LENGTH = 1.3  # seconds
NOTES = [(0.00, 1318.51), (0.22, 1046.50)]  # (start s, frequency Hz)
PARTIALS = [(1.0, 1.00, 0.45), (2.0, 0.28, 0.20), (3.0, 0.08, 0.12)]  # (ratio, level, decay s)
ATTACK = 0.010

n = int(RATE * LENGTH)
samples = [0.0] * n
for start, freq in NOTES:
    first = int(start * RATE)
    for i in range(first, n):
        t = (i - first) / RATE
        env = 0.5 - 0.5 * math.cos(math.pi * t / ATTACK) if t < ATTACK else 1.0
        v = 0.0
        for ratio, level, decay in PARTIALS:
            v += level * math.exp(-t / decay) * math.sin(2 * math.pi * freq * ratio * t)
        samples[i] += env * v
# A short fade at the end, so the last sample is silence.
fade = int(0.05 * RATE)
for k in range(fade):
    samples[n - 1 - k] *= k / fade
peak = max(abs(s) for s in samples)
scale = 0.7 / peak  # about -3 dBFS
with wave.open(sys.argv[1], "wb") as w:
    w.setnchannels(1)
    w.setsampwidth(2)
    w.setframerate(RATE)
    w.writeframes(b"".join(struct.pack("<h", int(round(s * scale * 32767))) for s in samples))
