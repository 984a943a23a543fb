# Mailing lists and their member files. The member text, the member container and
# the list-name rules need no Windows; the registry record and file access do.
list(APPEND TARQ_STORE_TEXT_SOURCES member_list.cpp member_text.cpp list_names.cpp)
list(APPEND TARQ_STORE_SOURCES member_file.cpp mailing_list.cpp)
