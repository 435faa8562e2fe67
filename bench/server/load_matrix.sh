#!/bin/sh
# The room server's load figures: carrom-load at 1,000 to 20,000 clients, the worst-case and the match models.
# The server is pinned to SERVER_CPU (default 14), the load tool to LOAD_CPUS (default 10-13) with as many load
# threads; the machine's load is printed before every run, since a shared machine changes the figures.
#   bench/server/load_matrix.sh BUILD_DIR [SECONDS]
set -eu
build=${1:?the build folder}
seconds=${2:-10}
server_cpu=${SERVER_CPU:-14}
load_cpus=${LOAD_CPUS:-10-13}
threads=${LOAD_THREADS:-4}
for model in worst match; do
  for clients in 1000 5000 10000 20000; do
    echo "== $model, $clients clients, server on core $server_cpu, load on cores $load_cpus: $(uptime)"
    taskset -c "$load_cpus" "$build/bin/carrom-load" --clients "$clients" --seconds "$seconds" --model "$model" \
      --threads "$threads" --server-cpu "$server_cpu" --connect-rate 4000 || true
  done
done
