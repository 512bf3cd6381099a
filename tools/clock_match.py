#!/usr/bin/env python3
"""Clock games between two velbrin processes.

The driver keeps both clocks, relays the moves and ends each game by the
engines' own verdicts: "bestmove NULL" (mate or stalemate), or the FEN the
engine reports through its GetFEN button (threefold repetition, the
fifty-move rule, bare kings or a lone minor piece). Every position goes to
the side to move as `position startpos moves ...`, so each engine validates
the other's moves: a refused move ends that engine with an error and shows
as a missing readyok.

Checks per game: no game lost on time (an engine never uses more than the
time it has left) and, with --min-share-at-40, that each side still has at
least that share of its starting clock after its 40th move.

Prints one line per game and a summary; exit status 1 when a check fails.
"""
import argparse
import os
import select
import subprocess
import sys
import threading
import time


class Engine:
    def __init__(self, path, options):
        self.p = subprocess.Popen([path], stdin=subprocess.PIPE, stdout=subprocess.PIPE, bufsize=0)
        self.buf = b""
        self.send("uci")
        self.wait_for("uciok", 10)
        for name, value in options:
            self.send("setoption name %s value %s" % (name, value))
            self.wait_for("readyok", 10)

    def send(self, line):
        self.p.stdin.write((line + "\n").encode())

    def read_line(self, deadline):
        while b"\n" not in self.buf:
            left = deadline - time.monotonic()
            if left <= 0:
                return None
            ready, _, _ = select.select([self.p.stdout], [], [], left)
            if not ready:
                return None
            chunk = os.read(self.p.stdout.fileno(), 65536)
            if not chunk:
                return None
            self.buf += chunk
        line, self.buf = self.buf.split(b"\n", 1)
        return line.decode()

    def wait_for(self, prefix, seconds, seen=None):
        deadline = time.monotonic() + seconds
        while True:
            line = self.read_line(deadline)
            if line is None:
                return None
            if seen is not None:
                seen.append(line)
            if line.startswith(prefix):
                return line

    def close(self):
        try:
            self.send("quit")
            self.p.wait(timeout=5)
        except Exception:
            self.p.kill()
            self.p.wait()


def insufficient(board):
    pieces = [c for c in board if c.isalpha() and c not in "kK"]
    return not pieces or (len(pieces) == 1 and pieces[0] in "nNbB")


def play_game(args, number, white_first):
    base = args.base_ms
    clocks = [float(base), float(base)]  # milliseconds; index 0 = White
    engines = [Engine(args.engine, args.option), Engine(args.engine, args.option_b or args.option)]
    if not white_first:
        engines.reverse()  # colours alternate between the two processes
    moves, seen_positions = [], {}
    result, worst_use, share_at_40 = None, 0.0, [None, None]
    moves_made = [0, 0]
    try:
        for e in engines:
            e.send("ucinewgame")
        ply = 0
        while result is None:
            side = ply & 1
            e = engines[side]
            e.send("position startpos" + (" moves " + " ".join(moves) if moves else ""))
            e.send("setoption name GetFEN")
            fen_line = e.wait_for("info string ", 10)
            if fen_line is None or e.wait_for("readyok", 10) is None:
                result = "illegal move refused: " + (moves[-1] if moves else "?")
                break
            fields = fen_line[len("info string "):].split()
            key = " ".join(fields[:4])
            seen_positions[key] = seen_positions.get(key, 0) + 1
            if seen_positions[key] >= 3:
                result = "draw by repetition"
                break
            if int(fields[4]) >= 100:
                result = "draw by the fifty-move rule"
                break
            if insufficient(fields[0]):
                result = "draw by material"
                break
            if ply >= args.max_plies:
                result = "adjudicated after %d plies" % ply
                break
            go = "go wtime %d btime %d winc %d binc %d" % (max(0, clocks[0]), max(0, clocks[1]), args.inc_ms,
                                                          args.inc_ms)
            if args.movestogo:
                go += " movestogo %d" % (args.movestogo - moves_made[side] % args.movestogo)
            before = clocks[side]
            info = []
            start = time.monotonic()
            e.send(go)
            best = e.wait_for("bestmove", before / 1000.0 + 10, info)
            used = (time.monotonic() - start) * 1000.0
            if best is None:
                result = "no bestmove"
                break
            clocks[side] -= used
            worst_use = max(worst_use, used / before if before > 0 else float("inf"))
            if clocks[side] < 0:
                result = "%s lost on time (used %.1f ms of %.1f)" % ("White" if side == 0 else "Black", used, before)
                break
            clocks[side] += args.inc_ms
            moves_made[side] += 1
            if args.movestogo and moves_made[side] % args.movestogo == 0:
                clocks[side] += base
            if moves_made[side] == 40:
                share_at_40[side] = clocks[side] / base
            move = best.split()[1]
            if move == "NULL":
                mated = any(" score mate 0 " in l or l.endswith(" score mate 0") for l in info)
                result = ("%s mated" % ("White" if side == 0 else "Black")) if mated else "stalemate"
                break
            moves.append(move)
            ply += 1
    finally:
        for x in engines:
            x.close()
    # Points of the first engine (--option): 1 for a win, 0.5 for anything but
    # a decided game.
    a_points = 0.5
    if result in ("White mated", "Black mated"):
        white_won = result == "Black mated"
        a_points = 1.0 if white_won == white_first else 0.0
    return {"number": number, "result": result, "plies": len(moves), "worst_use": worst_use,
            "share_at_40": share_at_40, "clocks": clocks, "a_points": a_points, "a_white": white_first}


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--engine", required=True)
    ap.add_argument("--games", type=int, default=2)
    ap.add_argument("--base-ms", type=int, default=1000)
    ap.add_argument("--inc-ms", type=int, default=0)
    ap.add_argument("--movestogo", type=int, default=0, help="moves per repeating control (0: sudden death)")
    ap.add_argument("--max-plies", type=int, default=400)
    ap.add_argument("--jobs", type=int, default=2, help="games played at once")
    ap.add_argument("--min-share-at-40", type=float, default=0.0)
    ap.add_argument("--option", nargs=2, action="append", default=[], metavar=("NAME", "VALUE"))
    ap.add_argument("--option-b", nargs=2, action="append", default=[], metavar=("NAME", "VALUE"),
                    help="options of the second engine instead (a match between two settings); prints the score")
    args = ap.parse_args()

    results, lock = [], threading.Lock()
    todo = list(range(args.games))

    def worker():
        while True:
            with lock:
                if not todo:
                    return
                n = todo.pop(0)
            r = play_game(args, n + 1, n % 2 == 0)
            with lock:
                results.append(r)

    threads = [threading.Thread(target=worker) for _ in range(max(1, args.jobs))]
    for t in threads:
        t.start()
    for t in threads:
        t.join()

    failed = False
    for r in sorted(results, key=lambda r: r["number"]):
        shares = ["-" if s is None else "%.0f%%" % (100 * s) for s in r["share_at_40"]]
        bad = ("lost on time" in r["result"] or "refused" in r["result"] or "no bestmove" in r["result"] or
               any(s is not None and s < args.min_share_at_40 for s in r["share_at_40"]))
        failed |= bad
        print("game %d: %s, %d plies, most of the clock used for one move %.0f%%, clock after move 40 "
              "White %s Black %s%s" % (r["number"], r["result"], r["plies"], 100 * r["worst_use"], shares[0],
                                       shares[1], "  FAILED" if bad else ""))
    if args.option_b:
        a = sum(r["a_points"] for r in results)
        print("score of the first engine against the second: %.1f of %d (%s)" %
              (a, len(results), " ".join("%s%s" % ("w" if r["a_white"] else "b", {1.0: "1", 0.0: "0", 0.5: "="}[r["a_points"]])
                                        for r in sorted(results, key=lambda r: r["number"]))))
    print("%d games, %s" % (len(results), "FAILED" if failed else "all clocks kept"))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
