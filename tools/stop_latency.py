#!/usr/bin/env python3
"""Time from `stop` to `bestmove` during `go infinite`, on a few positions and
search lengths. Usage: tools/stop_latency.py build/bin/velbrin"""
import subprocess, time, sys
lat=[]
for fen in ["startpos","fen r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ - 0 8","fen 8/8/8/4k3/8/8/8/4K2Q w - - 0 1"]:
    for wait in (0.3, 1.0, 2.5):
        p=subprocess.Popen([sys.argv[1]],stdin=subprocess.PIPE,stdout=subprocess.PIPE,text=True,bufsize=1)
        p.stdin.write(f"position {fen}\ngo infinite\n"); p.stdin.flush()
        time.sleep(wait)
        t=time.time(); p.stdin.write("stop\n"); p.stdin.flush()
        for line in p.stdout:
            if line.startswith("bestmove"): break
        lat.append((time.time()-t)*1000)
        p.stdin.write("quit\n"); p.stdin.flush(); p.wait()
print("stop->bestmove ms: max %.1f mean %.1f" % (max(lat), sum(lat)/len(lat)))
