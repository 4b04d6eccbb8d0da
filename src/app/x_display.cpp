#include "app/x_display.h"

#include <xcb/xcb.h>

#include <memory>

namespace ostrel::app {

bool XDisplayAnswers() {
  const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(xcb_connect(nullptr, nullptr),
                                                                                &xcb_disconnect);
  // xcb_connect never answers null: a failure is a connection in error.
  return connection != nullptr && xcb_connection_has_error(connection.get()) == 0;
}

}  // namespace ostrel::app
