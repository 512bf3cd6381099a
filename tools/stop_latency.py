#!/usr/bin/env python3
"""Time from `stop` to `bestmove` during `go infinite`, on a few positions and
search lengths. Usage: tools/stop_latency.py build/bin/velbrin [threads] [tries]
With threads above 1 the searches run in parallel (TitanicMode); tries is the
number of stops measured (default 9: three positions by three waits)."""
import subprocess, time, sys
exe = sys.argv[1]
threads = int(sys.argv[2]) if len(sys.argv) > 2 else 1
tries = int(sys.argv[3]) if len(sys.argv) > 3 else 9
fens = ["startpos", "fen r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ - 0 8",
        "fen 8/8/8/4k3/8/8/8/4K2Q w - - 0 1"]
waits = (0.3, 1.0, 2.5)
lat = []
for i in range(tries):
    fen, wait = fens[i % 3], waits[(i // 3) % 3]
    p = subprocess.Popen([exe], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)
    if threads > 1:
        p.stdin.write(f"setoption name TitanicMode value true\nsetoption name TitanicCPUsSizings value {threads}\n")
    p.stdin.write(f"position {fen}\ngo infinite\n"); p.stdin.flush()
    time.sleep(wait)
    t = time.time(); p.stdin.write("stop\n"); p.stdin.flush()
    for line in p.stdout:
        if line.startswith("bestmove"): break
    lat.append((time.time() - t) * 1000)
    p.stdin.write("quit\n"); p.stdin.flush(); p.wait()
print("threads %d, %d stops: stop->bestmove ms: max %.1f mean %.1f" % (threads, tries, max(lat), sum(lat) / len(lat)))
