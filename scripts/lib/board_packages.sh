# Debian's packages of dazo-board (board/), which the desktop build makes too: its HTTP
# server (Boost.Beast over Asio, header-only), an HTTP client for its tests and tools
# (cpp-httplib), JSON, SQLite, PostgreSQL's client library and OpenSSL's libcrypto (the tokens'
# HMAC and the secrets). Its tests also run a PostgreSQL server of their own, nginx
# and HAProxy in front of it (board_proxy_test), and wrk measures its edge
# (scripts/board_edge_bench.sh).
boardBuildPackages=(libboost1.81-dev libcpp-httplib-dev nlohmann-json3-dev libsqlite3-dev libpq-dev libssl-dev)
boardTestPackages=(postgresql nginx haproxy curl wrk)
boardPackages=("${boardBuildPackages[@]}" "${boardTestPackages[@]}")
