#!/usr/bin/env python3
"""A won ending played out between two velbrin processes.

The attacker has the triple bases of DIR loaded and searches each move; the
defender has the total bases of DIR registered and answers from the tables
(the longest resistance). The game ends when the side to move has no move,
or after --plies plies. Every position is then looked up with
`tarnogen --probe`: the attacker's positions must all stay won, and the game
must end with the defender mated.

  tools/triple_selfplay.py BUILD/bin DIR [--fen FEN] [--movetime MS] [--plies N]

DIR holds TarnoTotalBase/ and TarnoTripleBase/ with the bases of the ending
(KRPKR by default, from a Lucena position) and everything they reach. Exit status 0 on a converted
win.
"""
import argparse
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import clock_match  # noqa: E402  (its Engine drives a velbrin process)


class Engine(clock_match.Engine):
    """A velbrin process with the given options set (a button takes no value)."""

    def best(self, fen, moves, go, seconds=120):
        self.send("position fen %s%s" % (fen, " moves " + " ".join(moves) if moves else ""))
        self.send(go)
        seen = []
        line = self.wait_for("bestmove ", seconds, seen)
        if line is None:
            sys.exit("no bestmove after: %s" % " ".join(moves))
        score = None
        for l in seen:
            w = l.split()
            if "score" in w and w[w.index("score") + 1] == "cp":
                score = int(w[w.index("score") + 2])
        return line.split()[1], score

    def fen(self, fen, moves):
        self.send("position fen %s%s" % (fen, " moves " + " ".join(moves) if moves else ""))
        self.send("setoption name GetFEN")
        line = self.wait_for("info string ", 30)
        if line is None or not self.ready(30):
            sys.exit("no FEN after: %s" % " ".join(moves))
        return line[len("info string "):].strip()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("bin")
    ap.add_argument("dir")
    ap.add_argument("--fen", default="1K1k4/1P6/8/8/8/8/r7/2R5 w - - 0 1")  # a Lucena position
    ap.add_argument("--movetime", type=int, default=1000)
    ap.add_argument("--plies", type=int, default=300)
    a = ap.parse_args()
    velbrin = os.path.join(a.bin, "velbrin")
    tarnogen = os.path.abspath(os.path.join(a.bin, "tarnogen"))
    attacker = Engine(velbrin, [("TarnoTripleBaseDirectory", os.path.join(a.dir, "TarnoTripleBase")),
                                ("LoadTarnoTripleBases", "")])
    defender = Engine(velbrin, [("TarnoTotalBaseDirectory", os.path.join(a.dir, "TarnoTotalBase")),
                                ("RegisterTarnoTotalBases", "")])
    white_attacks = a.fen.split()[1] == "w"
    moves, fens, scores = [], [], []
    result = "ply limit"
    t0 = time.monotonic()
    for ply in range(a.plies):
        fens.append(defender.fen(a.fen, moves))
        attacker_moves = (ply % 2 == 0)
        if attacker_moves:
            mv, sc = attacker.best(a.fen, moves, "go movetime %d" % a.movetime)
            scores.append(sc)
        else:
            mv, sc = defender.best(a.fen, moves, "go depth 1")
        if mv in ("NULL", "(none)", "0000"):
            result = "no move for the %s" % ("attacker" if attacker_moves else "defender")
            break
        moves.append(mv)
    elapsed = time.monotonic() - t0
    attacker.close()
    defender.close()

    out = subprocess.run([tarnogen, "--probe"] + fens, cwd=a.dir, capture_output=True, text=True).stdout
    verdict = {}
    for line in out.splitlines():
        head, sep, rest = line.rpartition(": ")
        if sep and head in fens:
            verdict[head] = rest
    ok = True
    for i, f in enumerate(fens):
        v = verdict.get(f, "?")
        won = v.startswith("total 1 ")
        lost = v.startswith("total ") and not v.startswith("total 1 ") and not v.startswith("total 2 ")
        if (i % 2 == 0 and not won) or (i % 2 == 1 and not lost):
            print("ply %d left the win: %s: %s" % (i, f, v))
            ok = False
            break
    mated = result == "no move for the defender" and verdict.get(fens[-1], "").startswith("total 3 ")
    print("start %s, attacker %s" % (a.fen, "White" if white_attacks else "Black"))
    print("moves: %s" % " ".join(moves))
    print("%s after %d plies in %.1f s; attacker's last score %s; every attacker position won: %s; mated: %s"
          % (result, len(moves), elapsed, scores[-1] if scores else None, "yes" if ok else "no",
             "yes" if mated else "no"))
    return 0 if ok and mated else 1


if __name__ == "__main__":
    sys.exit(main())
