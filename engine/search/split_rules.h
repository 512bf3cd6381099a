// When a node search offers its moves to idle threads, and how the split
// point searches them (README, "Split rules", has the measurements that chose
// them). A build may set other values (-DSPLIT_DEPTH_CUT=... and the others)
// to measure them with tools/smp_compare.sh.
#pragma once

// Least remaining depth (half-plies) at which a node offers its moves to idle
// threads: below it a share of the moves is too small to pay for the copy.
#ifndef SPLIT_DEPTH_CUT
#define SPLIT_DEPTH_CUT 12
#endif
#ifndef SPLIT_DEPTH_ALL
#define SPLIT_DEPTH_ALL 10
#endif
#ifndef SPLIT_DEPTH_PV
#define SPLIT_DEPTH_PV 10
#endif
// The moves a cut node goes through before it offers the rest (1: its first).
#ifndef SPLIT_CUT_AFTER
#define SPLIT_CUT_AFTER 1
#endif
// 1: the root's late moves go to idle threads too, from this depth.
#ifndef SPLIT_AT_ROOT
#define SPLIT_AT_ROOT 1
#endif
#ifndef SPLIT_DEPTH_ROOT
#define SPLIT_DEPTH_ROOT 10
#endif
// 1: a node tries to split again before each further move while threads are
// idle (0: one attempt per node).
#ifndef SPLIT_RETRY
#define SPLIT_RETRY 1
#endif
// 1: cut and all split points prune and reduce their moves as the node
// searches do (0: every move searched, reduced by its place in the picker).
#ifndef SPLIT_PRUNE
#define SPLIT_PRUNE 0
#endif
