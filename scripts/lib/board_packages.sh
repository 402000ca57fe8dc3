# Debian's packages that dazo-board (board/) builds with, and that its tests run:
# HTTP, JSON, SQLite, PostgreSQL's client library and, for the tests, its server,
# OpenSSL's libcrypto for the tokens' HMAC and the secrets.
boardPackages=(
  libcpp-httplib-dev nlohmann-json3-dev libsqlite3-dev libpq-dev libssl-dev
  postgresql
)
