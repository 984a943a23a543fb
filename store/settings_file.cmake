# Export and import of the whole configuration. The settings file's text format
# needs no Windows; walking and replacing the product key and copying the member
# files do.
list(APPEND TARQ_STORE_TEXT_SOURCES registry_text.cpp)
list(APPEND TARQ_STORE_SOURCES settings_file.cpp)
