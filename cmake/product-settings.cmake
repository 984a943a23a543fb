# Build settings that every program enciphering or deciphering passwords shares with
# the mailing-list service. Whoever builds the service must use the same two values.
set(TARQ_CIPHER_KEY "{7C3E91A4-5B0D-4F28-A6E3-19D4C8B27F50}" CACHE STRING
    "Key text of the password cipher: a GUID in registry form, upper-case hex digits")
set(TARQ_CIPHER_OFFSET "93" CACHE STRING
    "Offset of the password cipher: one byte value, 0 to 255")

# CMake's regular expressions have no counted repeats, so the pattern is spelled out.
string(REPEAT "[0-9A-F]" 4 hex4)
string(REPEAT "[0-9A-F]" 8 hex8)
string(REPEAT "[0-9A-F]" 12 hex12)
if(NOT TARQ_CIPHER_KEY MATCHES "^{${hex8}-${hex4}-${hex4}-${hex4}-${hex12}}$")
  message(FATAL_ERROR "TARQ_CIPHER_KEY must be a GUID like {01234567-89AB-CDEF-0123-456789ABCDEF}")
endif()
if(NOT TARQ_CIPHER_OFFSET MATCHES "^[0-9]+$" OR TARQ_CIPHER_OFFSET GREATER 255)
  message(FATAL_ERROR "TARQ_CIPHER_OFFSET must be a whole number from 0 to 255")
endif()

configure_file(${CMAKE_CURRENT_LIST_DIR}/cipher_settings.h.in
               ${CMAKE_BINARY_DIR}/generated/cipher_settings.h @ONLY)
