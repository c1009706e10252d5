// Transports of libbrq: non-blocking TCP sockets and an in-process loopback ("memory").
#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include "target.access/libbrq/brq_internal.h"

namespace {

// EINPROGRESS is counted here so that a non-blocking connect that has not finished yet is handled
// like a read or write that would block: the caller polls and tries again.
bool would_block(int error) { return error == EAGAIN || error == EWOULDBLOCK || error == EINPROGRESS; }

// Setting the handle to -1 makes a second call a no-op. That matters because a receive that sees
// the peer close has already closed the socket before tcp_close runs. A null socket is tolerated
// because a tcp transport whose socket allocation failed still reaches close through
// brq_transport_free.
void close_socket(brq_transport* t) {
  if (t->socket && t->socket->handle >= 0) {
    ::close(t->socket->handle);
    t->socket->handle = -1;
  }
}

// One readiness wait: 0 when ready, -108 on the time-out, -109 when the wait fails or the socket reports an error.
int wait_for(brq_transport* t, short events) {
  pollfd fd{};
  fd.fd = t->socket->handle;
  fd.events = events;
  // A time-out of zero means wait forever (-1 for poll). Larger values are clamped to fit poll's
  // int argument, so 5000 stays 5000 ms and any value above 0x7FFFFFFF becomes 0x7FFFFFFF.
  int timeout = t->timeout_ms ? static_cast<int>(t->timeout_ms > 0x7FFFFFFFu ? 0x7FFFFFFFu : t->timeout_ms) : -1;
  for (;;) {
    int n = ::poll(&fd, 1, timeout);
    // An interrupted poll starts again with the whole time-out, so the time-out counts from the
    // last restart.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      t->socket->last_error = errno;
      return BRQ_E_WAIT;
    }
    if (n == 0) return BRQ_E_TIMEOUT;
    break;
  }
  // Only POLLERR and POLLNVAL count as failure. When SO_ERROR reports nothing, last_error keeps
  // its earlier value. A hang-up alone returns BRQ_OK, and the next recv then sees the peer's
  // close.
  if (fd.revents & (POLLERR | POLLNVAL)) {
    int error = 0;
    socklen_t length = sizeof error;
    if (getsockopt(fd.fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error) t->socket->last_error = error;
    return BRQ_E_WAIT;
  }
  return BRQ_OK;
}

int tcp_open(brq_transport* t) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = 0;
  addrinfo* list = nullptr;
  // The lookup is IPv4 only. A failed lookup or an empty list fails without ever touching the
  // socket.
  if (getaddrinfo(t->url->host, t->url->port, &hints, &list) != 0 || !list) return BRQ_E_CONNECT;
  int rc = BRQ_E_CONNECT;
  // The addresses are tried in order, and the first one that connects wins. If every address
  // fails, rc stays BRQ_E_CONNECT and the handle is -1.
  for (addrinfo* a = list; a; a = a->ai_next) {
    int handle = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (handle < 0) continue;
    int flags = fcntl(handle, F_GETFL, 0);
    if (flags < 0 || fcntl(handle, F_SETFL, flags | O_NONBLOCK) < 0) {
      ::close(handle);
      continue;
    }
    // Without it every small packet waits for the peer's delayed acknowledgement.
    int one = 1;
    (void)setsockopt(handle, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // The handle is stored before connect because wait_for reads it from t->socket.
    t->socket->handle = handle;
    // A connect can complete at once. Otherwise it reports EINPROGRESS, the socket is awaited for
    // writing, and SO_ERROR tells whether the connection succeeded.
    if (::connect(handle, a->ai_addr, a->ai_addrlen) == 0) {
      rc = BRQ_OK;
      break;
    }
    // A time-out or a failed wait here is not returned; it falls through to closing this socket
    // and trying the next address.
    if (would_block(errno) && wait_for(t, POLLOUT) == BRQ_OK) {
      int error = 0;
      socklen_t length = sizeof error;
      if (getsockopt(handle, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0) {
        rc = BRQ_OK;
        break;
      }
    }
    close_socket(t);
  }
  // The list is freed on both the success and the failure path.
  freeaddrinfo(list);
  return rc;
}

void tcp_close(brq_transport* t) { close_socket(t); }

// Returns as soon as at least one byte has arrived, and waits only while nothing is readable. When
// recv returns 0 the peer has closed: the socket is closed, so every later call fails the handle
// check above with BRQ_E_RECEIVE.
int tcp_receive_some(brq_transport* t, void* buffer, uint64_t size, uint64_t* received) {
  *received = 0;
  if (!t->socket || t->socket->handle < 0) return BRQ_E_RECEIVE;
  for (;;) {
    ssize_t n = ::recv(t->socket->handle, buffer, size, 0);
    if (n > 0) {
      *received = static_cast<uint64_t>(n);
      return BRQ_OK;
    }
    if (n == 0) {
      close_socket(t);
      return BRQ_E_CLOSED;
    }
    if (errno == EINTR) continue;
    if (!would_block(errno)) {
      t->socket->last_error = errno;
      return BRQ_E_RECEIVE;
    }
    int rc = wait_for(t, POLLIN);
    if (rc) return rc;
  }
}

// Loops over partial receives until size bytes are in. On an error the bytes already copied stay
// in the buffer, but their count is not reported. A size of 0 returns BRQ_OK without touching the
// socket.
int tcp_receive_exact(brq_transport* t, void* buffer, uint64_t size) {
  uint8_t* p = static_cast<uint8_t*>(buffer);
  while (size) {
    uint64_t got = 0;
    int rc = tcp_receive_some(t, p, size, &got);
    if (rc) return rc;
    p += got;
    size -= got;
  }
  return BRQ_OK;
}

// MSG_NOSIGNAL: a peer that has gone away gives an error code, not SIGPIPE.
int tcp_send_some(brq_transport* t, const void* data, uint64_t size, uint64_t* sent) {
  *sent = 0;
  if (!t->socket || t->socket->handle < 0) return BRQ_E_SEND;
  // At most one wait: if send would still block after a successful poll, the call returns BRQ_OK
  // with *sent equal to 0.
  bool waited = false;
  for (;;) {
    ssize_t n = ::send(t->socket->handle, data, size, MSG_NOSIGNAL);
    if (n >= 0) {
      *sent = static_cast<uint64_t>(n);
      return BRQ_OK;
    }
    if (errno == EINTR) continue;
    if (!would_block(errno)) {
      t->socket->last_error = errno;
      return BRQ_E_SEND;
    }
    if (waited) return BRQ_OK;
    int rc = wait_for(t, POLLOUT);
    if (rc) return rc;
    waited = true;
  }
}

// Unlike send_some, this waits as often as needed. Each wait gets the full time-out, so the total
// time is not bounded by timeout_ms. A send that returns 0 also leads to a wait.
int tcp_send_all(brq_transport* t, const void* data, uint64_t size) {
  if (!t->socket || t->socket->handle < 0) return BRQ_E_SEND;
  const uint8_t* p = static_cast<const uint8_t*>(data);
  while (size) {
    ssize_t n = ::send(t->socket->handle, p, size, MSG_NOSIGNAL);
    if (n > 0) {
      p += n;
      size -= static_cast<uint64_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && !would_block(errno)) {
      t->socket->last_error = errno;
      return BRQ_E_SEND;
    }
    int rc = wait_for(t, POLLOUT);
    if (rc) return rc;
  }
  return BRQ_OK;
}

// Holds the errno of the last failed call. It is 0 when no call has failed or when there is no
// socket.
int tcp_last_error(brq_transport* t) { return t->socket ? t->socket->last_error : 0; }

// Creates the buffer that sends append to and receives read from. read_offset counts the bytes
// already read.
int memory_open(brq_transport* t) {
  t->read_offset = 0;
  return brq_buffer_create(&t->loopback, 1024, 0);
}

void memory_close(brq_transport* t) {
  brq_buffer_free(t->loopback);
  t->loopback = nullptr;
}

// Once everything written has been read, the offset and length are rewound to 0 and the capacity
// is set back to 1024. A buffer that is never fully drained keeps growing.
void memory_consumed(brq_transport* t) {
  if (t->read_offset >= t->loopback->length) {
    t->read_offset = 0;
    t->loopback->length = 0;
    (void)brq_buffer_set_capacity(t->loopback, 1024);
  }
}

int memory_receive_some(brq_transport* t, void* buffer, uint64_t size, uint64_t* received) {
  *received = 0;
  // An empty loopback fails at once with BRQ_E_RECEIVE, without waiting. The tests rely on this to
  // tell that nothing more was sent.
  if (!t->loopback || t->read_offset >= t->loopback->length) return BRQ_E_RECEIVE;
  uint64_t available = t->loopback->length - t->read_offset;
  // For example, with 10 bytes available and a size of 4, 4 bytes are copied and read_offset grows
  // by 4.
  uint64_t n = available < size ? available : size;
  memcpy(buffer, t->loopback->data + t->read_offset, n);
  t->read_offset += n;
  *received = n;
  memory_consumed(t);
  return BRQ_OK;
}

int memory_receive_exact(brq_transport* t, void* buffer, uint64_t size) {
  if (size == 0) return BRQ_OK;
  // All or nothing: with a length of 6, an offset of 2 and a size of 5, only 4 bytes are
  // available, so the call fails and nothing is consumed.
  if (!t->loopback || t->loopback->length - t->read_offset < size) return BRQ_E_RECEIVE;
  uint64_t got = 0;
  // A single receive_some is enough here, because the check above guarantees that it copies
  // exactly size bytes.
  return memory_receive_some(t, buffer, size, &got);
}

// Sends append to the same buffer that receives read from, so whatever is sent comes back as
// received data.
int memory_send_all(brq_transport* t, const void* data, uint64_t size) {
  if (!t->loopback) return BRQ_E_SEND;
  return brq_buffer_append(t->loopback, data, size) ? BRQ_E_SEND : BRQ_OK;
}

// All or nothing: *sent is either size or 0.
int memory_send_some(brq_transport* t, const void* data, uint64_t size, uint64_t* sent) {
  *sent = 0;
  int rc = memory_send_all(t, data, size);
  if (rc == BRQ_OK) *sent = size;
  return rc;
}

int memory_last_error(brq_transport*) { return 0; }

}  // namespace

extern "C" {

int brq_transport_create(brq_url* url, uint32_t timeout_ms, brq_transport** out) {
  *out = nullptr;
  bool tcp = strcmp(url->scheme, "tcp") == 0;
  bool memory = strcmp(url->scheme, "memory") == 0;
  if (!tcp && !memory) {
    brq_url_free(url);
    return BRQ_E_SCHEME;
  }
  bool hasAddress = url->host && url->port;
  bool hasAny = url->host || url->port;
  if ((tcp && !hasAddress) || (memory && hasAny)) {
    brq_url_free(url);
    return BRQ_E_URL;
  }
  brq_transport* t = static_cast<brq_transport*>(brq_alloc(sizeof(brq_transport)));
  if (!t) {
    brq_url_free(url);
    return BRQ_E_NOMEM;
  }
  // Zeroing first leaves socket, loopback and read_offset cleared if open fails and the transport
  // is freed.
  memset(t, 0, sizeof *t);
  t->url = url;
  t->timeout_ms = timeout_ms;
  if (tcp) {
    t->scheme = "tcp";
    t->open = tcp_open;
    t->close = tcp_close;
    t->receive_some = tcp_receive_some;
    t->receive_exact = tcp_receive_exact;
    t->send_some = tcp_send_some;
    t->send_all = tcp_send_all;
    t->last_error = tcp_last_error;
    // If this allocation fails, brq_transport_free calls tcp_close, which accepts a null socket.
    t->socket = static_cast<brq_socket*>(brq_alloc(sizeof(brq_socket)));
    if (!t->socket) {
      brq_transport_free(t);
      return BRQ_E_NOMEM;
    }
    // A handle of -1 marks "no open socket", which close_socket and the send and receive guards
    // test.
    t->socket->handle = -1;
    t->socket->last_error = 0;
  } else {
    t->scheme = "memory";
    t->open = memory_open;
    t->close = memory_close;
    t->receive_some = memory_receive_some;
    t->receive_exact = memory_receive_exact;
    t->send_some = memory_send_some;
    t->send_all = memory_send_all;
    t->last_error = memory_last_error;
  }
  // Opening happens at once: tcp connects here and memory creates its loopback buffer.
  int rc = t->open(t);
  if (rc) {
    brq_transport_free(t);
    return rc;
  }
  *out = t;
  return BRQ_OK;
}

void brq_transport_free(brq_transport* t) {
  if (!t) return;
  // close runs before the socket is freed because tcp_close reads t->socket.
  if (t->close) t->close(t);
  brq_free(t->socket);
  brq_url_free(t->url);
  brq_free(t);
}

}  // extern "C"
