#!/usr/bin/env python3
# Writes the seeds of generated recordings for fuzz/load_pipeline.cpp:
#   fuzz/make_load_seeds.py fuzz/corpus/load_pipeline
# Each seed is the parameters of GenerateRecording (fuzz/RecordingFuzz.h)
# encoded as FuzzedDataProvider reads them: integers from the end of the
# data, little-endian, the first consumed last; the noise bytes at the front.
# Keep the order of the calls here the order of the consumptions there.
import struct, os, sys
out = sys.argv[1]
U64 = 2**64 - 1
class Enc:
    def __init__(s): s.chunks = []
    def int(s, v, lo, hi):
        r = hi - lo; n = 0
        while n < 8 and (r >> (8*n)) > 0: n += 1
        x = v - lo
        assert 0 <= x <= r
        s.chunks.append(x.to_bytes(n, 'little'))
    def bool(s, b): s.int(1 if b else 0, 0, 255) if False else s.chunks.append(bytes([1 if b else 0]))
    def prob(s, p): s.chunks.append(int(round(p * U64)).to_bytes(8, 'little'))
    def flt(s, v, lo, hi): s.prob((v - lo) / (hi - lo))
    def data(s, mode, noise=b''):
        return bytes([mode]) + noise + b''.join(reversed(s.chunks))

def seed(name, step, length, kind, base, amp=0.0, whole=False, pauses=(), missing=0,
         kth=2, run=(0.5, 1), zero=0, zeroLeading=True, vary=False, noise=b'\x80'):
    e = Enc()
    lk, a = length
    counts = [2,3,4,10,821,822,1640,1641,3280,3281,4095,4096,4097,4098,4099,4100,8193,8194]
    if lk == 'beats': e.int(0, 0, 15); e.int(counts.index(a), 0, len(counts)-1)
    elif lk == 'anybeats': e.int(5, 0, 15); e.int(a, 1, 5000)
    elif lk == 'block': e.int(8, 0, 15); e.int(a[0], 1, 3); e.int(a[1], -3, 3)
    elif lk == 'anyrows': e.int(14, 0, 15); e.int(a, 1, 12000)
    elif lk == 'capbeats': e.int(15, 0, 15); e.bool(True); e.int(a, -1, 1)
    else: e.int(15, 0, 15); e.bool(False); e.int(a, -2, 2)
    e.int(kind, 0, 2)
    bases = [1000, 500, 842.5, 250, 2000, 4500, 120, 60, 20]
    if base in bases: e.bool(True); e.int(bases.index(base), 0, len(bases)-1)
    else: e.bool(False); e.flt(base, 15, 6000)
    if kind != 0: e.flt(amp, 0, 0.6)
    e.bool(whole)
    e.int(len(pauses), 0, 4)
    for at, ms in pauses: e.prob(at); e.flt(ms, 1500, 90000)
    e.int(missing, 0, 4)
    e.int(kth, 2, 50)
    e.prob(run[0]); e.int(run[1], 1, 400)
    if zero: e.bool(True); e.int(zero, 1, 3)
    else: e.bool(False)
    e.bool(zeroLeading)
    e.bool(vary)
    mode = 2 | (1 if step == 0.1 else 0)
    open(os.path.join(out, name), 'wb').write(e.data(mode, noise))

seed('gen_constant_4099_beats', 0.5, ('beats', 4099), 0, 1000)
seed('gen_constant_4100_beats', 0.5, ('beats', 4100), 0, 1000)
seed('gen_waves_8193_rows', 0.5, ('block', (1, 1)), 1, 842.5, 0.1, vary=True, noise=bytes(range(0, 256, 7)))
seed('gen_walk_8195_rows_qz_pauses', 0.1, ('block', (1, 3)), 2, 1000, 0.2, pauses=((0.3, 12000), (0.7, 60000)), vary=True, noise=bytes(range(255, 0, -11)))
seed('gen_constant_16385_rows_whole_ms', 0.5, ('block', (2, 1)), 0, 500, whole=True)
seed('gen_waves_24575_rows_qz', 0.1, ('block', (3, -1)), 1, 700, 0.3, vary=True)
seed('gen_qz_capacity_rows', 0.1, ('caprows', 1), 1, 900, 0.15, vary=True)
seed('gen_beat_capacity', 0.5, ('capbeats', 1), 0, 250)
seed('gen_missing_run_zero_lines', 0.5, ('anybeats', 3000), 1, 900, 0.2, missing=3, run=(0.4, 300), zero=2, zeroLeading=False, vary=True)
seed('gen_missing_every_kth_qz', 0.1, ('beats', 822), 2, 1000, 0.3, missing=1, kth=5, zero=1)
