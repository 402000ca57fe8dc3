#!/usr/bin/env python3
"""A counting relay in front of a board on loopback, for the game's board tests.

    board_relay.py LISTEN_PORT TARGET_PORT COUNT_FILE

Every connection made to 127.0.0.1:LISTEN_PORT is counted (COUNT_FILE holds the
count, rewritten at each one) and relayed to 127.0.0.1:TARGET_PORT, so a test can
say how many connections the game opened, whatever it sent on them.
"""
import socket
import sys
import threading

listen_port, target_port, count_file = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
count = 0
lock = threading.Lock()


def pump(source, sink):
    try:
        while True:
            data = source.recv(65536)
            if not data:
                break
            sink.sendall(data)
    except OSError:
        pass
    finally:
        for s in (source, sink):
            try:
                s.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass


def relay(client):
    try:
        upstream = socket.create_connection(("127.0.0.1", target_port), timeout=10)
        upstream.settimeout(None)
    except OSError:
        client.close()  # the board is down: the game sees a closed connection
        return
    threading.Thread(target=pump, args=(upstream, client), daemon=True).start()
    pump(client, upstream)


with open(count_file, "w") as f:
    f.write("0\n")
server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
server.bind(("127.0.0.1", listen_port))
server.listen(64)
while True:
    client, _ = server.accept()
    with lock:
        count += 1
        with open(count_file, "w") as f:
            f.write("%d\n" % count)
    threading.Thread(target=relay, args=(client,), daemon=True).start()
