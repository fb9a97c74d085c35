#!/usr/bin/env bash
# A throwaway PostgreSQL cluster for the collection tests: `pgcluster.sh start DIR` creates it in
# DIR (a fresh folder per build tree, so parallel test runs never share one), listening only on
# a Unix socket in DIR, with password authentication; `pgcluster.sh stop DIR` stops it and
# removes DIR. The tests read the address from DIR/address and the password from DIR/password.
set -euo pipefail
action=$1
dir=$2
bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
if [ -z "$bindir" ]; then
  echo "pgcluster: PostgreSQL is not installed (postgresql-15)" >&2
  exit 1
fi
as_owner=()
if [ "$(id -u)" -eq 0 ]; then
  # The server refuses to run as root.
  as_owner=(runuser -u postgres --)
fi

stop() {
  if [ -f "$dir/data/postmaster.pid" ]; then
    "${as_owner[@]}" "$bindir/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  rm -rf "$dir"
}

case $action in
start)
  stop
  mkdir -p "$dir"
  password=$(head -c 12 /dev/urandom | od -An -tx1 | tr -d ' \n')
  printf '%s\n' "$password" > "$dir/password"
  printf '%s\n' "$password" > "$dir/pwfile"
  [ "$(id -u)" -eq 0 ] && chown -R postgres "$dir"
  "${as_owner[@]}" "$bindir/initdb" -D "$dir/data" -U verdanta --pwfile="$dir/pwfile" \
    --auth-local=scram-sha-256 --auth-host=scram-sha-256 -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1 \
    || { cat "$dir/initdb.log" >&2; exit 1; }
  "${as_owner[@]}" "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
    -o "-c listen_addresses='' -c unix_socket_directories='$dir' -c port=5432 -c fsync=off" start >/dev/null \
    || { cat "$dir/server.log" >&2; exit 1; }
  # The database the tests use; each test empties it first.
  for db in collection_tests; do
    PGPASSWORD=$password "$bindir/psql" -h "$dir" -U verdanta -d postgres -v ON_ERROR_STOP=1 -q \
      -c "CREATE DATABASE $db" >/dev/null
  done
  printf 'postgresql://verdanta@%%2F%s/\n' "$(printf '%s' "${dir#/}" | sed 's|/|%2F|g')" > "$dir/address"
  ;;
stop)
  stop
  ;;
*)
  echo "usage: pgcluster.sh start|stop DIR" >&2
  exit 2
  ;;
esac
