# Debian's packages of dazo-board (board/), which the desktop build makes too: HTTP,
# JSON, SQLite, PostgreSQL's client library and OpenSSL's libcrypto (the tokens'
# HMAC and the secrets). Its tests also run a PostgreSQL server of their own, and
# its benchmark loads it with wrk.
boardBuildPackages=(libcpp-httplib-dev nlohmann-json3-dev libsqlite3-dev libpq-dev libssl-dev)
boardTestPackages=(postgresql wrk)
boardPackages=("${boardBuildPackages[@]}" "${boardTestPackages[@]}")
