#include "util/Error.h"

TError::TError(QString message) : message_(std::move(message)), utf8_(message_.toUtf8()) {}
