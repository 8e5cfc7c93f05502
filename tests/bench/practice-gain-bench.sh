#!/usr/bin/env bash
# The pupil's own practice against the whole set shuffled and against practise-the-misses, on
# simulated pupils of two learner models (the two-component model of memory with FSRS-5's laws and
# weights, and Pavlik and Anderson's ACT-R activation model, each as published; sources in
# PracticeGainBench.cpp), each day's practice made by the function pikuno --practice calls from the
# pupil's results files, written for real in a temporary folder. Prints, for each fluency time, each
# model's share of the 132 facts recalled from memory within it a week after the 40 school days, for
# each schedule, with a schedule that sees the simulated memory and no practice for scale, and the
# gain (goal: at least 1.5 times the better of the two others on each model); then, by kind of fact
# (known before, counted within half the fluency time, counted more slowly), how often each
# schedule asked it and how much of it is recalled.
#   tests/bench/practice-gain-bench.sh BUILD_DIR [PUPILS] [SEED]
set -euo pipefail
build=${1:-build}
pupils=${2:-24}
seed=${3:-20250407}
bench="$build/tests/bench/practice_gain_bench"
for fluency in 6 3 12; do
    "$bench" "$pupils" "$seed" "$fluency"
    echo
done
