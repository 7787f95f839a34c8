#pragma once

// The Boost.Asio side of an accepted connection, shared by the listener and the connection
// code only.
#include <memory>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include "webdav/http_server.h"

namespace vexan::webdav {

class HttpConnection {
 public:
  // The socket belongs to `context`, which the connection's thread runs alone.
  HttpConnection(std::shared_ptr<boost::asio::io_context> context,
                 boost::asio::ip::tcp::socket socket)
      : context(std::move(context)), socket(std::move(socket)) {}

  std::shared_ptr<boost::asio::io_context> context;
  boost::asio::ip::tcp::socket socket;
};

}  // namespace vexan::webdav
