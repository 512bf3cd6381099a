#!/usr/bin/env python3
"""Clock games between two UCI engines: velbrin against itself, or against
another engine (--opponent, for example a peer engine from Debian's packages).

The driver keeps both clocks and relays the moves. A referee velbrin process
follows every game: each position goes to it as `position startpos moves ...`,
so every move of either engine is validated (a refused move ends the referee
with an error and shows as a missing readyok), and its GetFEN button and a
one-ply search end the game by the rules: mate or stalemate, threefold
repetition, the fifty-move rule, bare kings or a lone minor piece.

With --ponder both engines ponder: after its move an engine searches the
position after the reply it expects (`go ponder`); the opponent's move then
arrives as `ponderhit` when it was the expected one, else as `stop` and a new
search. The time from the opponent's move to the answer counts on the clock.

With --probe-every K the driver sends, after every K-th move of the first
engine and before its ponder search, a fixed-node search (`go nodes`) and a
mate search (`go mate`, bounded by nodes) on the game position to it, and
checks that each answers a legal move, the node search near its limit.

Checks per game: no game lost on time (an engine never uses more than the
time it has left), no illegal or missing move, no failed probe, and, with
--min-share-at-40, that each side still has at least that share of its
starting clock after its 40th move.

Prints one line per game (with the least time each side had left after one
of its moves) and a summary with the first engine's score and the games each
side lost on time; exit status 1 when a check fails.
"""
import argparse
import os
import re
import select
import subprocess
import sys
import threading
import time

# How far past a node limit a search may run: the limit is looked at every
# 4096 moves of White, and Black may make many moves between two of those.
NODE_SLACK = 8 * 4096


class Engine:
    def __init__(self, path, options):
        self.path = path
        self.p = subprocess.Popen([path], stdin=subprocess.PIPE, stdout=subprocess.PIPE, bufsize=0)
        self.buf = b""
        self.pondering = None  # the move pondered on, while a ponder search runs
        self.send("uci")
        if self.wait_for("uciok", 10) is None:
            raise RuntimeError("%s: no uciok" % path)
        for name, value in options:
            self.send("setoption name %s value %s" % (name, value))
        if not self.ready():
            raise RuntimeError("%s: no readyok" % path)

    def send(self, line):
        try:
            self.p.stdin.write((line + "\n").encode())
        except BrokenPipeError:
            pass

    def ready(self, seconds=10):
        self.send("isready")
        return self.wait_for("readyok", seconds) is not None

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
        return line.decode(errors="replace").rstrip("\r")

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

    def stop_pondering(self):
        """Ends a ponder search that no longer matters; False when it gave no bestmove."""
        if self.pondering is None:
            return True
        self.pondering = None
        self.send("stop")
        return self.wait_for("bestmove", 10) is not None

    def close(self):
        try:
            self.stop_pondering()
            self.send("quit")
            self.p.wait(timeout=5)
        except Exception:
            self.p.kill()
            self.p.wait()


def position(moves):
    return "position startpos" + (" moves " + " ".join(moves) if moves else "")


class Referee(Engine):
    """A velbrin process that validates the moves and knows the rules."""

    def state(self, moves):
        """(fen fields, legal moves left, in check and mated) or None when a move was refused."""
        self.send(position(moves))
        self.send("setoption name GetFEN")
        fen = self.wait_for("info string ", 10)
        if fen is None or not self.ready():
            return None
        self.send("go depth 1")
        seen = []
        best = self.wait_for("bestmove", 10, seen)
        if best is None:
            return None
        no_move = best.split()[1] == "NULL"
        mated = no_move and any(re.search(r" score mate 0( |$)", l) for l in seen)
        return fen[len("info string "):].split(), not no_move, mated

    def legal(self, moves):
        self.send(position(moves))
        return self.ready()


def insufficient(board):
    pieces = [c for c in board if c.isalpha() and c not in "kK"]
    return not pieces or (len(pieces) == 1 and pieces[0] in "nNbB")


def probe(e, referee, moves, nodes, mate):
    """A fixed-node search and a mate search in between; a failure text, or None."""
    state = referee.state(moves)
    if state is None:
        return "the referee refused the game"
    can_move = state[1]
    for go, limit in (("go nodes %d" % nodes, nodes), ("go mate %d nodes %d" % (mate, 5 * nodes), 5 * nodes)):
        e.send(position(moves))
        e.send(go)
        seen = []
        best = e.wait_for("bestmove", 60, seen)
        if best is None:
            return "no bestmove to " + go
        move = best.split()[1]
        if not can_move:
            # Mate or stalemate on the board: the only right answer is none.
            if move != "NULL":
                return "%s answered %s without a legal move" % (go, best)
            continue
        if move == "NULL" or not referee.legal(moves + [move]):
            return "%s answered %s" % (go, best)
        reports = [l for l in seen if l.startswith("info multipv 1 ")]
        counts = [int(m.group(1)) for m in (re.search(r" nodes (\d+)", l) for l in reports[-1:]) if m]
        if not counts or counts[0] > limit + NODE_SLACK:
            return "%s searched %s nodes" % (go, counts[0] if counts else "no")
        if go.startswith("go nodes") and " score cp " in reports[-1] and counts[0] < limit:
            return "%s stopped after %d nodes" % (go, counts[0])
    return None


def play_game(args, number, a_is_white):
    base = args.base_ms
    clocks = [float(base), float(base)]  # milliseconds; index 0 = White
    a = Engine(args.engine, args.option + ([("Ponder", "true")] if args.ponder else []))
    b = Engine(args.opponent or args.engine,
               (args.opponent_option if args.opponent else args.option) + ([("Ponder", "true")] if args.ponder else []))
    referee = Referee(args.engine, [])
    engines = [a, b] if a_is_white else [b, a]
    moves, seen_positions = [], {}
    result, winner, worst_use, share_at_40 = None, None, 0.0, [None, None]
    timed_out = None
    lowest = [float(base), float(base)]  # the least each side had left after a move of its own, ms
    moves_made = [0, 0]
    probes = ponderhits = 0
    try:
        for e in engines:
            e.send("ucinewgame")
            e.ready()
        ply = 0
        while result is None:
            side = ply & 1
            e = engines[side]
            state = referee.state(moves)
            if state is None:
                result = "illegal move refused: " + (moves[-1] if moves else "?")
                break
            fields, can_move, mated = state
            if not can_move:
                if mated:
                    result = "%s mated" % ("White" if side == 0 else "Black")
                    winner = 1 - side
                else:
                    result = "stalemate"
                break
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

            def clock_words():
                go = "wtime %d btime %d winc %d binc %d" % (max(0, clocks[0]), max(0, clocks[1]), args.inc_ms,
                                                            args.inc_ms)
                if args.movestogo:
                    go += " movestogo %d" % (args.movestogo - moves_made[side] % args.movestogo)
                return go

            before = clocks[side]
            info = []
            start = time.monotonic()
            if e.pondering is not None and moves and e.pondering == moves[-1]:
                e.pondering = None
                e.send("ponderhit")
                ponderhits += 1
            else:
                if not e.stop_pondering():
                    result = "no bestmove after stop"
                    break
                e.send(position(moves))
                e.send("go " + clock_words())
            best = e.wait_for("bestmove", before / 1000.0 + 10, info)
            used = (time.monotonic() - start) * 1000.0
            if best is None:
                result = "no bestmove"
                break
            clocks[side] -= used
            lowest[side] = min(lowest[side], clocks[side])
            worst_use = max(worst_use, used / before if before > 0 else float("inf"))
            if clocks[side] < 0:
                timed_out = e
                result = "%s lost on time (used %.1f ms of %.1f)" % ("White" if side == 0 else "Black", used, before)
                break
            clocks[side] += args.inc_ms
            moves_made[side] += 1
            if args.movestogo and moves_made[side] % args.movestogo == 0:
                clocks[side] += base
            if moves_made[side] == 40:
                share_at_40[side] = clocks[side] / base
            words = best.split()
            move = words[1] if len(words) > 1 else "NULL"
            if move == "NULL" or move == "(none)":
                result = "no move in a position with legal moves: " + best
                break
            moves.append(move)
            if args.probe_every and e is a and moves_made[side] % args.probe_every == 0:
                failure = probe(a, referee, moves, args.probe_nodes, args.probe_mate)
                probes += 1
                if failure:
                    result = "probe failed: " + failure
                    break
            if args.ponder and len(words) >= 4 and words[2] == "ponder" and words[3] not in ("NULL", "(none)"):
                e.send(position(moves + [words[3]]))
                e.send("go ponder " + clock_words())
                e.pondering = words[3]
            ply += 1
    except RuntimeError as failure:
        result = "failed to start: %s" % failure
    finally:
        for x in engines + [referee]:
            x.close()
    score = None
    if winner is not None:
        score = 1.0 if engines[winner] is a else 0.0
    elif result and (result.startswith("draw") or result == "stalemate" or result.startswith("adjudicated")):
        score = 0.5
    return {"number": number, "result": result, "plies": len(moves), "worst_use": worst_use,
            "share_at_40": share_at_40, "clocks": clocks, "score": score, "a_white": a_is_white,
            "probes": probes, "ponderhits": ponderhits,
            "timed_out": None if timed_out is None else "engine" if timed_out is a else "opponent",
            "lowest": lowest[0 if a_is_white else 1], "opponent_lowest": lowest[1 if a_is_white else 0]}


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--engine", required=True, help="velbrin; also the referee")
    ap.add_argument("--opponent", help="another UCI engine (default: --engine again)")
    ap.add_argument("--games", type=int, default=2)
    ap.add_argument("--base-ms", type=int, default=1000)
    ap.add_argument("--inc-ms", type=int, default=0)
    ap.add_argument("--movestogo", type=int, default=0, help="moves per repeating control (0: sudden death)")
    ap.add_argument("--max-plies", type=int, default=400)
    ap.add_argument("--jobs", type=int, default=2, help="games played at once")
    ap.add_argument("--min-share-at-40", type=float, default=0.0)
    ap.add_argument("--ponder", action="store_true", help="both engines ponder")
    ap.add_argument("--probe-every", type=int, default=0, metavar="K",
                    help="go nodes and go mate to the first engine after every K-th of its moves")
    ap.add_argument("--probe-nodes", type=int, default=20000)
    ap.add_argument("--probe-mate", type=int, default=3)
    ap.add_argument("--option", nargs=2, action="append", default=[], metavar=("NAME", "VALUE"))
    ap.add_argument("--opponent-option", nargs=2, action="append", default=[], metavar=("NAME", "VALUE"))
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
                # A running score as each game ends, so that a long match cut short still counts.
                done = [x["score"] for x in results if x["score"] is not None]
                print("after game %d: engine %s, %s; engine's score %.1f of %d" %
                      (r["number"], "White" if r["a_white"] else "Black", r["result"], sum(done), len(done)), flush=True)

    threads = [threading.Thread(target=worker) for _ in range(max(1, args.jobs))]
    for t in threads:
        t.start()
    for t in threads:
        t.join()

    failed = False
    wins = draws = losses = probes = ponderhits = 0
    timed_out = {"engine": 0, "opponent": 0}
    for r in sorted(results, key=lambda r: r["number"]):
        shares = ["-" if s is None else "%.0f%%" % (100 * s) for s in r["share_at_40"]]
        bad = (r["score"] is None or
               any(s is not None and s < args.min_share_at_40 for s in r["share_at_40"]))
        failed |= bad
        wins += r["score"] == 1.0
        draws += r["score"] == 0.5
        losses += r["score"] == 0.0
        probes += r["probes"]
        ponderhits += r["ponderhits"]
        if r["timed_out"]:
            timed_out[r["timed_out"]] += 1
        print("game %d: %s with White, %s, %d plies, most of the clock used for one move %.0f%%, clock after move 40 "
              "White %s Black %s, least left engine %.1f ms opponent %.1f ms%s"
              % (r["number"], "engine" if r["a_white"] else "opponent", r["result"], r["plies"], 100 * r["worst_use"],
                 shares[0], shares[1], r["lowest"], r["opponent_lowest"], "  FAILED" if bad else ""))
    print("engine: %d wins, %d draws, %d losses; %d ponder hits, %d probes; lost on time: engine %d, opponent %d"
          % (wins, draws, losses, ponderhits, probes, timed_out["engine"], timed_out["opponent"]))
    print("%d games, %s" % (len(results), "FAILED" if failed else "all clocks kept"))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
