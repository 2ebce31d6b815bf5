/*
 * Builds the error; the description also becomes the std::runtime_error message that what()
 * returns.
 */
#include "store/KestrovaError.h"

namespace kestrova {

KestrovaError::KestrovaError(int number, const QString& description, const QString& source)
    : std::runtime_error(description.toStdString()), m_number(number), m_description(description),
      m_source(source) {}

} // namespace kestrova
