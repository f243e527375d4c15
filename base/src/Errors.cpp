/*
 * Puts the source's name before the message of the exception being handled; limit, parse and file
 * errors keep their kind.
 */
#include "base/Errors.h"

namespace vorlix {

void RethrowInSource(std::string_view source) {
  try {
    // Valid only inside a handler: with no exception active this ends in std::terminate.
    throw;
  } catch (const ELimitError& e) {
    throw ELimitError(FormatMessage(SInSource, source, e.what()), e.Bound());
  } catch (const EParseError& e) {
    throw EParseError(FormatMessage(SInSource, source, e.what()), e.Line(), e.Column());
  } catch (const EFileError& e) {
    throw EFileError(FormatMessage(SInSource, source, e.what()), e.Path().empty() ? std::string(source) : e.Path());
  } catch (const Exception& e) {
    throw Exception(FormatMessage(SInSource, source, e.what()));
  }
}

}  // namespace vorlix
