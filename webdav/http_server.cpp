#include "webdav/http_server.h"

#include <charconv>
#include <exception>
#include <optional>

#include <boost/asio/ip/address.hpp>

#include "webdav/http_connection_impl.h"

namespace vexan::webdav {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using error_code = boost::system::error_code;

struct HttpServer::Impl {
  asio::io_context context;
  tcp::acceptor acceptor{context};
  // The accept under way, kept across waits that time out.
  bool accepting = false;
  std::optional<AcceptOutcome> accepted;
  std::shared_ptr<asio::io_context> next_context;

  // May throw: the connection's reactor needs descriptors of its own. Then no accept is under
  // way, and the next wait starts one again.
  void start_accept() {
    next_context = std::make_shared<asio::io_context>();
    acceptor.async_accept(*next_context, [this, connection_context = next_context](
                                             const error_code& ec, tcp::socket socket) {
      accepting = false;
      if (ec) {
        accepted = AcceptOutcome{nullptr, ec.message()};
      } else {
        accepted = AcceptOutcome{
            std::make_unique<HttpConnection>(connection_context, std::move(socket)), {}};
      }
    });
    accepting = true;
  }
};

std::variant<std::unique_ptr<HttpServer>, std::string> HttpServer::listen(
    std::string_view address) {
  const std::size_t colon = address.rfind(':');
  if (colon == std::string_view::npos) return std::string("missing port");
  const std::string_view host = address.substr(0, colon);
  const std::string_view port_text = address.substr(colon + 1);
  std::uint16_t port = 0;
  const auto [end, parse_error] =
      std::from_chars(port_text.data(), port_text.data() + port_text.size(), port);
  if (parse_error != std::errc() || end != port_text.data() + port_text.size()) {
    return std::string("invalid port");
  }
  error_code ec;
  const asio::ip::address ip = asio::ip::make_address(std::string(host), ec);
  if (ec) return ec.message();
  if (ip != asio::ip::address_v4::loopback()) {
    return std::string("only 127.0.0.1 may be served");
  }
  auto impl = std::make_unique<Impl>();
  const tcp::endpoint endpoint(ip, port);
  if (impl->acceptor.open(endpoint.protocol(), ec); ec) return ec.message();
#ifndef _WIN32
  // Lets a restart bind while connections of the last run linger; a second listener on the
  // port is still refused on this platform.
  impl->acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
#endif
  if (impl->acceptor.bind(endpoint, ec); ec) return ec.message();
  if (impl->acceptor.listen(asio::socket_base::max_listen_connections, ec); ec) {
    return ec.message();
  }
  return std::unique_ptr<HttpServer>(new HttpServer(std::move(impl)));
}

HttpServer::HttpServer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

HttpServer::~HttpServer() {
  error_code ignored;
  impl_->acceptor.close(ignored);
  // Runs the cancelled accept's handler so that nothing refers to the acceptor afterwards.
  impl_->context.restart();
  impl_->context.run();
}

std::uint16_t HttpServer::port() const {
  error_code ec;
  const tcp::endpoint endpoint = impl_->acceptor.local_endpoint(ec);
  return ec ? 0 : endpoint.port();
}

AcceptOutcome HttpServer::accept_for(std::chrono::milliseconds timeout) {
  try {
    if (!impl_->accepting && !impl_->accepted) impl_->start_accept();
    impl_->context.restart();
    impl_->context.run_for(timeout);
  } catch (const std::exception& error) {
    // Each connection gets a reactor of its own; without descriptors there is none to give.
    // Whatever threw, no accept is under way any more, so the next wait starts one.
    impl_->accepting = false;
    return AcceptOutcome{nullptr, error.what()};
  }
  // A wait that ran out of work has no accept under way either: it would otherwise return at
  // once on every later turn and never accept again.
  if (impl_->accepting && impl_->context.stopped()) {
    impl_->accepting = false;
    if (!impl_->accepted) return AcceptOutcome{nullptr, "accept ended without an answer"};
  }
  if (!impl_->accepted) return {};
  AcceptOutcome outcome = std::move(*impl_->accepted);
  impl_->accepted.reset();
  return outcome;
}

}  // namespace vexan::webdav
