"""Serving the simulator's sockets.

A socketserver server's connections are each answered on a thread of their
own, as a threading server answers them, but by the thread that accepted
the connection: threads wait in accept() side by side, the one the kernel
wakes answers, and a new one starts only when the last one waiting takes a
connection. No connection waits for another (one held for seconds holds up
nothing), and no thread is started or woken per connection: the message
protocol opens one connection per request, hundreds a second.
"""

import threading


def serve(server):
    """Answers the server's connections until the process ends."""
    lock = threading.Lock()
    waiting = [0]

    def work():
        while True:
            with lock:
                waiting[0] += 1
            try:
                request, client_address = server.get_request()
            except OSError:
                with lock:
                    waiting[0] -= 1
                continue
            with lock:
                waiting[0] -= 1
                last = waiting[0] == 0
            if last:
                threading.Thread(target=work, daemon=True).start()
            try:
                server.finish_request(request, client_address)
            except Exception:
                server.handle_error(request, client_address)
            finally:
                server.shutdown_request(request)

    work()


def start(server):
    """serve() on a thread of its own."""
    threading.Thread(target=serve, args=(server,), daemon=True).start()
