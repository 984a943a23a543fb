# Build settings that every program enciphering or deciphering passwords shares with
# the mailing-list service. Whoever builds the service must use the same two values.
# The default offset is 1: see the README's "Cipher settings" for why.
set(TARQ_CIPHER_KEY "{7C3E91A4-5B0D-4F28-A6E3-19D4C8B27F50}" CACHE STRING
    "Key text of the password cipher: a GUID in registry form, upper-case hex digits")
set(TARQ_CIPHER_OFFSET "1" CACHE STRING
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

# The key material is the prefix digits and the GUID's characters ("{", "}", "-",
# 0-9, A-F: bytes 45 to 125), each raised by the offset. A plain byte p meets a
# key-material byte k as a zero body byte when p + k = 0 modulo 256; a password
# with such bytes at the wrong places cannot be stored under every prefix number.
# No printable ASCII byte (32 to 126) can make such a zero when the offset is 0 to 4
# or 180 to 255.
if(TARQ_CIPHER_OFFSET GREATER 4 AND TARQ_CIPHER_OFFSET LESS 180)
  message(WARNING "TARQ_CIPHER_OFFSET ${TARQ_CIPHER_OFFSET} lets printable passwords meet the key material as "
                  "zero bytes: some passwords of plain ASCII letters will be refused as unstorable. "
                  "Offsets 0 to 4 and 180 to 255 avoid that; 1 also keeps the key material printable.")
endif()

configure_file(${CMAKE_CURRENT_LIST_DIR}/cipher_settings.h.in
               ${CMAKE_BINARY_DIR}/generated/common/cipher_settings.h @ONLY)
