#include "http_server.h"

#include "api.h"
#include "rules.h"

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using boost::system::error_code;

namespace {

// The first read of a request asks for this much; the buffer grows as a request
// needs, up to the header's limit.
constexpr size_t firstReadBytes = 1024;
// The read buffer holds a whole header, and some of the body behind it.
constexpr size_t readBufferMaxBytes = headersMaxBytes + 16 * 1024;
// A buffer grown past this by one request is given back before the connection idles.
constexpr size_t idleBufferKeepBytes = 4 * 1024;
// A file is sent in pieces of this size.
constexpr size_t filePieceBytes = 64 * 1024;
// After a refusal the client may still be sending: what it sends is read and thrown
// away for a moment, so that the answer is not lost to a reset, but never for long.
constexpr int lingerMs = 1000;
constexpr size_t lingerMaxBytes = 1024 * 1024;
// When accept fails for want of descriptors, it is tried again after this.
constexpr int acceptRetryMs = 100;
// A stop looks this often whether the answers under way are all sent.
constexpr int drainPollMs = 20;

// What the request's own parser refuses beyond Beast's limits.
enum class EdgeError {
    requestLineTooLong = 1,
    headerLineTooLong,
    tooManyHeaders
};

class EdgeErrorCategory : public boost::system::error_category {
public:
    const char* name() const noexcept override { return "dazo-board edge"; }
    std::string message(int value) const override
    {
        switch (static_cast<EdgeError>(value)) {
        case EdgeError::requestLineTooLong:
            return "request line too long";
        case EdgeError::headerLineTooLong:
            return "header line too long";
        case EdgeError::tooManyHeaders:
            return "too many headers";
        }
        return "edge error";
    }
};

const EdgeErrorCategory& EdgeCategory()
{
    static EdgeErrorCategory category;
    return category;
}

error_code MakeError(EdgeError e)
{
    return error_code(static_cast<int>(e), EdgeCategory());
}

bool EqualNoCase(beast::string_view a, beast::string_view b)
{
    return beast::iequals(a, b);
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Percent-decoding; false for a broken escape or a NUL.
bool PercentDecode(beast::string_view text, bool plusIsSpace, std::string& out)
{
    out.clear();
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); i++) {
        char c = text[i];
        if (c == '%') {
            if (i + 2 >= text.size()) return false;
            const int hi = HexValue(text[i + 1]), lo = HexValue(text[i + 2]);
            if (hi < 0 || lo < 0) return false;
            c = static_cast<char>(hi * 16 + lo);
            i += 2;
        } else if (c == '+' && plusIsSpace) {
            c = ' ';
        }
        if (c == '\0') return false;
        out.push_back(c);
    }
    return true;
}

std::string Trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// "::ffff:1.2.3.4" as "1.2.3.4": a dual-stack socket's name for an IPv4 peer.
std::string AddressText(const asio::ip::address& address)
{
    if (address.is_v6() && address.to_v6().is_v4_mapped())
        return asio::ip::make_address_v4(asio::ip::v4_mapped, address.to_v6()).to_string();
    return address.to_string();
}

// What the limit of connections per address counts by: the address, or for IPv6 its
// /64, which one subscriber usually has whole.
std::string LimitKey(const asio::ip::address& address)
{
    if (!address.is_v6() || address.to_v6().is_v4_mapped()) return AddressText(address);
    asio::ip::address_v6::bytes_type bytes = address.to_v6().to_bytes();
    std::fill(bytes.begin() + 8, bytes.end(), 0);
    return asio::ip::address_v6(bytes).to_string() + "/64";
}

// A request as Beast's parser reads it, with the limits Beast has no setting for.
class RequestParser : public http::basic_parser<true> {
public:
    HttpRequest request;
    bool expectContinue = false;
    int version = 11;

private:
    void on_request_impl(http::verb, beast::string_view method, beast::string_view target, int httpVersion,
                         error_code& ec) override
    {
        version = httpVersion;
        // Method, target, version and the spaces and line end between them.
        if (method.size() + target.size() + 12 > requestLineMaxBytes) {
            ec = MakeError(EdgeError::requestLineTooLong);
            return;
        }
        request.method = std::string(method);
        request.target = std::string(target);
    }
    void on_response_impl(int, beast::string_view, int, error_code& ec) override { ec = http::error::bad_method; }
    void on_field_impl(http::field, beast::string_view name, beast::string_view value, error_code& ec) override
    {
        if (name.size() + value.size() + 4 > headerLineMaxBytes) {
            ec = MakeError(EdgeError::headerLineTooLong);
            return;
        }
        if (static_cast<int>(request.headers.size()) >= headersMaxCount) {
            ec = MakeError(EdgeError::tooManyHeaders);
            return;
        }
        if (EqualNoCase(name, "Expect") && EqualNoCase(value, "100-continue")) expectContinue = true;
        request.headers.emplace_back(std::string(name), std::string(value));
    }
    void on_header_impl(error_code& ec) override { ec = {}; }
    void on_body_init_impl(const boost::optional<std::uint64_t>& length, error_code& ec) override
    {
        if (length) request.body.reserve(static_cast<size_t>(*length));
        ec = {};
    }
    size_t on_body_impl(beast::string_view body, error_code& ec) override
    {
        request.body.append(body.data(), body.size());
        ec = {};
        return body.size();
    }
    void on_chunk_header_impl(std::uint64_t, beast::string_view, error_code& ec) override { ec = {}; }
    size_t on_chunk_body_impl(std::uint64_t, beast::string_view body, error_code& ec) override
    {
        request.body.append(body.data(), body.size());
        ec = {};
        return body.size();
    }
    void on_finish_impl(error_code& ec) override { ec = {}; }
};

// A part of an open file as a Beast body, read piece by piece as it is sent.
struct FilePartBody {
    struct value_type {
        std::shared_ptr<OpenFile> file;
        uint64_t offset = 0;
        uint64_t length = 0;
    };
    static uint64_t size(const value_type& body) { return body.length; }

    class writer {
    public:
        using const_buffers_type = asio::const_buffer;
        template <bool isRequest, class Fields>
        writer(const http::header<isRequest, Fields>&, const value_type& body)
            : body(body), at(body.offset), left(body.length)
        {
        }
        void init(error_code& ec) { ec = {}; }
        boost::optional<std::pair<const_buffers_type, bool>> get(error_code& ec)
        {
            if (left == 0) {
                ec = {};
                return boost::none;
            }
            piece.resize(static_cast<size_t>(std::min<uint64_t>(left, filePieceBytes)));
            const ssize_t n = pread(body.file->Descriptor(), piece.data(), piece.size(), static_cast<off_t>(at));
            if (n <= 0) {
                ec = n == 0 ? error_code(http::error::short_read) : error_code(errno, boost::system::system_category());
                return boost::none;
            }
            at += static_cast<uint64_t>(n);
            left -= static_cast<uint64_t>(n);
            ec = {};
            return {{const_buffers_type(piece.data(), static_cast<size_t>(n)), left > 0}};
        }

    private:
        const value_type& body;
        uint64_t at;
        uint64_t left;
        std::vector<char> piece;
    };
};

using StringResponse = http::response<http::string_body>;
using FileResponse = http::response<FilePartBody>;
using HeadResponse = http::response<http::empty_body>;

template <class Response>
void FillHeader(Response& response, const HttpAnswer& answer, bool keepAlive, int version)
{
    response.version(version);
    response.result(static_cast<unsigned>(answer.status));
    if (!answer.contentType.empty()) response.set(http::field::content_type, answer.contentType);
    for (const auto& [name, value] : answer.headers) response.insert(name, value);
    response.keep_alive(keepAlive);
}

class Connections;

// A connection's place in the limits, given back when it closes.
class ConnectionSlot {
public:
    ConnectionSlot(Connections& connections, std::string address, bool counted)
        : connections(connections), address(std::move(address)), counted(counted)
    {
    }
    ~ConnectionSlot();
    ConnectionSlot(const ConnectionSlot&) = delete;
    ConnectionSlot& operator=(const ConnectionSlot&) = delete;

private:
    Connections& connections;
    std::string address;
    bool counted;
};

// The connections open now, in all and per address.
class Connections {
public:
    // Null when over a limit.
    std::unique_ptr<ConnectionSlot> Take(const std::string& address, bool exempt)
    {
        std::lock_guard<std::mutex> hold(lock);
        if (total >= connectionsMax) return nullptr;
        if (!exempt) {
            int& mine = perAddress[address];
            if (mine >= connectionsPerAddressMax) return nullptr;
            mine++;
        }
        total++;
        return std::make_unique<ConnectionSlot>(*this, address, !exempt);
    }
    void Give(const std::string& address, bool counted)
    {
        std::lock_guard<std::mutex> hold(lock);
        total--;
        if (!counted) return;
        auto it = perAddress.find(address);
        if (it != perAddress.end() && --it->second <= 0) perAddress.erase(it);
    }

private:
    std::mutex lock;
    int total = 0;
    std::map<std::string, int> perAddress;
};

ConnectionSlot::~ConnectionSlot()
{
    connections.Give(address, counted);
}

}  // namespace

// ---------------------------------------------------------------------------------

std::string HttpRequest::Header(const std::string& name) const
{
    for (const auto& [n, v] : headers)
        if (EqualNoCase(n, name)) return v;
    return "";
}

std::string HttpRequest::JoinedHeader(const std::string& name) const
{
    std::string joined;
    for (const auto& [n, v] : headers) {
        if (!EqualNoCase(n, name)) continue;
        if (!joined.empty()) joined += ", ";
        joined += v;
    }
    return joined;
}

std::string HttpRequest::QueryValue(const std::string& name) const
{
    size_t at = 0;
    while (at <= query.size()) {
        size_t end = query.find('&', at);
        if (end == std::string::npos) end = query.size();
        const std::string pair = query.substr(at, end - at);
        const size_t equals = pair.find('=');
        std::string key, value;
        if (PercentDecode(pair.substr(0, equals), true, key) && key == name) {
            if (equals == std::string::npos) return "";
            return PercentDecode(pair.substr(equals + 1), true, value) ? value : "";
        }
        at = end + 1;
    }
    return "";
}

OpenFile::~OpenFile()
{
    if (fd >= 0) close(fd);
}

HttpAnswer ErrorAnswer(int status, const std::string& sentence)
{
    HttpAnswer answer;
    answer.status = status;
    // The sentences are the server's own, with nothing to escape but what JSON needs.
    std::string escaped;
    for (char c : sentence) {
        if (c == '"' || c == '\\') escaped += '\\';
        escaped += c;
    }
    answer.body = "{\"error\":\"" + escaped + "\"}";
    answer.headers.emplace_back("Cache-Control", "no-store");
    return answer;
}

std::string ClientAddress(const std::string& peer, const std::string& forwardedFor,
                          const std::vector<std::string>& trustedProxies)
{
    auto trusted = [&](const std::string& address) {
        return std::find(trustedProxies.begin(), trustedProxies.end(), address) != trustedProxies.end();
    };
    if (!trusted(peer)) return peer;
    std::vector<std::string> hops;
    size_t at = 0;
    while (at <= forwardedFor.size()) {
        size_t comma = forwardedFor.find(',', at);
        if (comma == std::string::npos) comma = forwardedFor.size();
        std::string hop = Trimmed(forwardedFor.substr(at, comma - at));
        if (!hop.empty()) hops.push_back(hop);
        at = comma + 1;
    }
    for (auto it = hops.rbegin(); it != hops.rend(); ++it)
        if (!trusted(*it)) return *it;
    // Only proxies named: the farthest of them is as near the client as can be known.
    return hops.empty() ? peer : hops.front();
}

// ---------------------------------------------------------------------------------

struct HttpServer::Impl {
    // In this order so that the sessions, which the I/O context destroys last, find
    // the connection counts and their handlers still there.
    HttpServerSettings settings;
    Connections connections;
    std::vector<std::shared_ptr<const HttpHandler>> handlers;
    const int ioThreads = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), ioThreadsMin, ioThreadsMax);
    asio::io_context io{ioThreads};
    std::vector<std::unique_ptr<tcp::acceptor>> acceptors;
    asio::thread_pool workers;
    std::atomic<bool> stopping{false};
    std::atomic<int> answering{0};  // requests read and not yet answered

    explicit Impl(HttpServerSettings s)
        : settings(std::move(s)), workers(static_cast<size_t>(std::max(1, settings.workerThreads)))
    {
    }

    bool Trusted(const std::string& address) const
    {
        const auto& t = settings.trustedProxies;
        return std::find(t.begin(), t.end(), address) != t.end();
    }

    void Accept(size_t listener);
    // Stops the I/O once the answers under way are sent, or at `until`.
    void Drain(std::chrono::steady_clock::time_point until);
};

namespace {

class Session : public std::enable_shared_from_this<Session> {
public:
    Session(HttpServer::Impl& server, std::shared_ptr<const HttpHandler> handler, tcp::socket socket, std::string peer,
            std::unique_ptr<ConnectionSlot> slot)
        : server(server),
          handler(std::move(handler)),
          stream(std::move(socket)),
          buffer(readBufferMaxBytes),
          peer(std::move(peer)),
          slot(std::move(slot))
    {
    }

    bool HasSlot() const { return slot != nullptr; }
    void Start() { WaitForRequest(); }

    // A connection over the limits: told so, and closed.
    void Turn()
    {
        started = Clock::now();
        HttpAnswer answer = ErrorAnswer(503, "The board has too many connections open; try again later.");
        answer.route = "(refused)";
        answer.headers.emplace_back("Retry-After", "5");
        keepAlive = false;
        refused = true;
        Send(std::move(answer), false, 11);
    }

private:
    using Clock = std::chrono::steady_clock;

    void WaitForRequest()
    {
        if (server.stopping) return Close();
        if (buffer.size() > 0) return BeginRequest();  // the next request came with the last
        if (buffer.capacity() > idleBufferKeepBytes) buffer.shrink_to_fit();
        stream.expires_after(std::chrono::milliseconds(server.settings.keepAliveIdleMs));
        stream.async_read_some(buffer.prepare(firstReadBytes), [self = shared_from_this()](error_code ec, size_t n) {
            if (ec) return self->Close();
            self->buffer.commit(n);
            self->BeginRequest();
        });
    }

    void BeginRequest()
    {
        started = Clock::now();
        // One deadline for the whole request, from its first byte: never moved by the
        // bytes that arrive. When it passes, the reading is cancelled and answered 408.
        stream.expires_never();
        deadline.expires_after(std::chrono::milliseconds(server.settings.requestReceiveMs));
        deadline.async_wait([self = shared_from_this()](error_code ec) {
            if (ec || self->dispatched) return;
            self->timedOut = true;
            self->stream.cancel();
        });
        dispatched = false;
        timedOut = false;
        parser.emplace();
        parser->request.peer = peer;
        parser->header_limit(static_cast<uint32_t>(headersMaxBytes));
        parser->body_limit(bodyMaxBytes);
        http::async_read_header(stream, buffer, *parser,
                                [self = shared_from_this()](error_code ec, size_t) { self->OnHeader(ec); });
    }

    void OnHeader(error_code ec)
    {
        if (ec) return Refuse(ec);
        if (parser->is_done()) return Dispatch();
        auto readBody = [self = shared_from_this()] {
            http::async_read(self->stream, self->buffer, *self->parser,
                             [self](error_code ec, size_t) { ec ? self->Refuse(ec) : self->Dispatch(); });
        };
        if (!parser->expectContinue) return readBody();
        static const char continueLine[] = "HTTP/1.1 100 Continue\r\n\r\n";
        asio::async_write(stream, asio::buffer(continueLine, sizeof continueLine - 1),
                          [self = shared_from_this(), readBody](error_code ec, size_t) {
                              if (ec) return self->Close();
                              readBody();
                          });
    }

    // What the request's reading ended with, answered in the API's form when there is
    // still someone to answer.
    void Refuse(error_code ec)
    {
        dispatched = true;
        deadline.cancel();
        if (timedOut) {
            HttpAnswer answer = ErrorAnswer(408, "The request did not arrive in time.");
            answer.route = "(unread)";
            keepAlive = false;
            refused = true;
            return Send(std::move(answer), false, 11);
        }
        if (ec == http::error::end_of_stream || ec == beast::error::timeout || ec == asio::error::eof ||
            ec == asio::error::connection_reset || ec == asio::error::operation_aborted ||
            ec == http::error::partial_message) {
            return Close();
        }
        HttpAnswer answer;
        if (ec == http::error::body_limit) {
            answer = ErrorAnswer(413, "The request is larger than " + std::to_string(bodyMaxBytes / 1024) + " KiB.");
        } else if (ec == MakeError(EdgeError::requestLineTooLong) ||
                   (ec == http::error::header_limit && !HasLineEnd())) {
            answer = ErrorAnswer(414, "The request's address is too long.");
        } else if (ec == http::error::header_limit || ec == MakeError(EdgeError::headerLineTooLong) ||
                   ec == MakeError(EdgeError::tooManyHeaders) || ec == http::error::buffer_overflow) {
            answer = ErrorAnswer(431, "The request's headers are too large.");
        } else {
            answer = ErrorAnswer(400, "The request could not be read.");
        }
        answer.route = "(unread)";
        keepAlive = false;
        refused = true;
        Send(std::move(answer), false, 11);
    }

    // Whether the request line has ended within what was read.
    bool HasLineEnd() const
    {
        const auto data = buffer.data();
        const char* text = static_cast<const char*>(data.data());
        return std::find(text, text + data.size(), '\n') != text + data.size();
    }

    void Dispatch()
    {
        dispatched = true;
        deadline.cancel();
        Answering(true);
        HttpRequest& request = parser->request;
        request.peer = peer;
        request.client = ClientAddress(peer, request.JoinedHeader("X-Forwarded-For"), server.settings.trustedProxies);
        const std::string& target = request.target;
        const size_t question = target.find('?');
        version = parser->version;
        keepAlive = parser->keep_alive();
        const bool head = request.method == "HEAD";
        if (!PercentDecode(beast::string_view(target).substr(0, question), false, request.path) ||
            request.path.empty() || request.path[0] != '/') {
            HttpAnswer answer = ErrorAnswer(400, "The request could not be read.");
            answer.route = "(unread)";
            return Send(std::move(answer), head, version);
        }
        if (question != std::string::npos) request.query = target.substr(question + 1);
        stream.expires_never();
        asio::post(server.workers, [self = shared_from_this(), head] {
            HttpAnswer answer;
            try {
                answer = (*self->handler)(self->parser->request);
            } catch (const std::exception& e) {
                LogFailure(self->parser->request, e.what());
                answer = ErrorAnswer(500, "The board failed to answer this request.");
            } catch (...) {
                LogFailure(self->parser->request, "unknown exception");
                answer = ErrorAnswer(500, "The board failed to answer this request.");
            }
            asio::post(self->stream.get_executor(), [self, head, answer = std::move(answer)]() mutable {
                self->Send(std::move(answer), head, self->version);
            });
        });
    }

    static void LogFailure(const HttpRequest& request, const std::string& what)
    {
        // Nothing internal reaches a client: the log keeps the details.
        LogLine("error answering " + request.method + " " + request.target.substr(0, request.target.find('?')) + ": " +
                what);
    }

    void Send(HttpAnswer answer, bool head, int httpVersion)
    {
        if (server.stopping) keepAlive = false;
        if (server.settings.answered) {
            const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
            if (parser) {
                server.settings.answered(parser->request, answer, seconds);
            } else {
                HttpRequest unread;
                unread.peer = peer;
                server.settings.answered(unread, answer, seconds);
            }
        }
        if (head) {
            auto response = std::make_shared<HeadResponse>();
            FillHeader(*response, answer, keepAlive, httpVersion);
            response->content_length(answer.file ? answer.fileLength : answer.body.size());
            return Write(response);
        }
        if (answer.file) {
            auto response = std::make_shared<FileResponse>();
            FillHeader(*response, answer, keepAlive, httpVersion);
            response->body().file = answer.file;
            response->body().offset = answer.fileOffset;
            response->body().length = answer.fileLength;
            response->prepare_payload();
            return Write(response);
        }
        auto response = std::make_shared<StringResponse>();
        FillHeader(*response, answer, keepAlive, httpVersion);
        response->body() = std::move(answer.body);
        response->prepare_payload();
        // A 304 stands for the body it leaves out, so it says no length of its own.
        if (answer.status == 304) response->erase(http::field::content_length);
        Write(response);
    }

    // Writes the answer piece by piece, each piece with its own stall deadline: a slow
    // reader may take long over a large file, one that stops reading may not.
    template <class Response>
    void Write(std::shared_ptr<Response> response)
    {
        auto serializer = std::make_shared<http::serializer<false, typename Response::body_type>>(*response);
        WriteSome(response, serializer);
    }

    template <class Response, class Serializer>
    void WriteSome(std::shared_ptr<Response> response, std::shared_ptr<Serializer> serializer)
    {
        stream.expires_after(std::chrono::milliseconds(answerSendStallMs));
        http::async_write_some(stream, *serializer,
                               [self = shared_from_this(), response, serializer](error_code ec, size_t) {
                                   if (ec) return self->Close();
                                   if (!serializer->is_done()) return self->WriteSome(response, serializer);
                                   self->Answering(false);
                                   if (self->refused) return self->Linger();
                                   if (!self->keepAlive) return self->Close();
                                   self->parser.reset();
                                   self->WaitForRequest();
                               });
    }

    // Ends the connection after its last answer: the sending side first, then what
    // the client still sends is read and dropped for a moment, so that a client in
    // the middle of a body it was refused still gets its answer.
    void Linger()
    {
        error_code ignored;
        stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
        stream.expires_after(std::chrono::milliseconds(lingerMs));
        LingerRead();
    }

    void LingerRead()
    {
        if (lingered >= lingerMaxBytes) return Close();
        buffer.consume(buffer.size());
        stream.async_read_some(buffer.prepare(16 * 1024), [self = shared_from_this()](error_code ec, size_t n) {
            if (ec) return self->Close();
            self->lingered += n;
            self->buffer.commit(n);
            self->LingerRead();
        });
    }

    // Whether this connection has a request under way, for a stop to wait on.
    void Answering(bool now)
    {
        if (now == answering) return;
        answering = now;
        server.answering += now ? 1 : -1;
    }

    void Close()
    {
        Answering(false);
        deadline.cancel();
        error_code ignored;
        stream.socket().shutdown(tcp::socket::shutdown_both, ignored);
        stream.close();
    }

    HttpServer::Impl& server;
    std::shared_ptr<const HttpHandler> handler;
    beast::tcp_stream stream;
    asio::steady_timer deadline{stream.get_executor()};
    beast::flat_buffer buffer;
    std::optional<RequestParser> parser;
    std::string peer;
    std::unique_ptr<ConnectionSlot> slot;
    Clock::time_point started = Clock::now();
    size_t lingered = 0;
    bool keepAlive = false;
    bool refused = false;     // answered before the request was read whole
    bool dispatched = false;  // the request is read, or refused: the deadline is past caring
    bool timedOut = false;    // the deadline cancelled the reading
    bool answering = false;   // counted in the server's requests under way
    int version = 11;
};

}  // namespace

void HttpServer::Impl::Accept(size_t listener)
{
    tcp::acceptor& acceptor = *acceptors[listener];
    acceptor.async_accept(asio::make_strand(io), [this, listener](error_code ec, tcp::socket socket) {
        if (stopping) return;
        if (ec) {
            // Out of descriptors, most likely: the connections that hold them will close.
            auto timer = std::make_shared<asio::steady_timer>(io, std::chrono::milliseconds(acceptRetryMs));
            timer->async_wait([this, listener, timer](error_code) { Accept(listener); });
            return;
        }
        error_code ignored;
        // Answers go out as soon as they are written: without this, Nagle's algorithm
        // waits for the client's delayed acknowledgement on every kept-alive request.
        socket.set_option(tcp::no_delay(true), ignored);
        const auto endpoint = socket.remote_endpoint(ignored);
        if (!ignored) {
            const std::string peer = AddressText(endpoint.address());
            std::unique_ptr<ConnectionSlot> slot = connections.Take(LimitKey(endpoint.address()), Trusted(peer));
            auto session =
                std::make_shared<Session>(*this, handlers[listener], std::move(socket), peer, std::move(slot));
            if (session->HasSlot())
                session->Start();
            else
                session->Turn();
        }
        Accept(listener);
    });
}

HttpServer::HttpServer(HttpServerSettings settings) : impl(std::make_unique<Impl>(std::move(settings)))
{
    // Every connection is a descriptor: take what the system allows.
    rlimit files = {};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }
}

HttpServer::~HttpServer()
{
    Stop();
    impl->workers.join();
    impl->acceptors.clear();
}

bool HttpServer::Listen(const std::string& host, int port, HttpHandler handler, std::string& error)
{
    error_code ec;
    tcp::endpoint endpoint;
    const asio::ip::address address = asio::ip::make_address(host, ec);
    if (!ec) {
        endpoint = tcp::endpoint(address, static_cast<unsigned short>(port));
    } else {
        // A name, as "localhost": its first address.
        tcp::resolver resolver(impl->io);
        const auto found = resolver.resolve(host, std::to_string(port), tcp::resolver::numeric_service, ec);
        if (ec || found.empty()) {
            error = host + " is not an address of this machine";
            return false;
        }
        endpoint = found.begin()->endpoint();
    }
    auto acceptor = std::make_unique<tcp::acceptor>(impl->io);
    // SO_REUSEADDR only lets a restart bind past the old connections' TIME_WAIT; it
    // never lets two servers share a port (that would be SO_REUSEPORT).
    if (!acceptor->open(endpoint.protocol(), ec) && !acceptor->set_option(tcp::acceptor::reuse_address(true), ec) &&
        !acceptor->bind(endpoint, ec) && !acceptor->listen(asio::socket_base::max_listen_connections, ec)) {
        impl->handlers.push_back(std::make_shared<const HttpHandler>(std::move(handler)));
        impl->acceptors.push_back(std::move(acceptor));
        return true;
    }
    error = ec.message();
    return false;
}

void HttpServer::Run()
{
    // An accept waiting on each I/O thread, so that a burst of new connections is
    // taken by both.
    for (size_t i = 0; i < impl->acceptors.size(); i++)
        for (int k = 0; k < impl->ioThreads; k++) impl->Accept(i);
    std::vector<std::thread> threads;
    for (int i = 1; i < impl->ioThreads; i++) threads.emplace_back([this] { impl->io.run(); });
    impl->io.run();
    for (std::thread& t : threads) t.join();
}

void HttpServer::Stop()
{
    if (impl->stopping.exchange(true)) return;
    asio::post(impl->io, [this] {
        for (auto& acceptor : impl->acceptors) {
            error_code ignored;
            acceptor->close(ignored);
        }
        impl->Drain(std::chrono::steady_clock::now() + std::chrono::milliseconds(stopDrainMs));
    });
}

int HttpServer::Answering() const
{
    return impl->answering;
}

void HttpServer::Impl::Drain(std::chrono::steady_clock::time_point until)
{
    if (answering == 0 || std::chrono::steady_clock::now() >= until) return io.stop();
    auto timer = std::make_shared<asio::steady_timer>(io, std::chrono::milliseconds(drainPollMs));
    timer->async_wait([this, until, timer](error_code) { Drain(until); });
}
