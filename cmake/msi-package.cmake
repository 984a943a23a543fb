# Windows Installer packages of the programs, built from packaging/VardelQuorin.wxs
# with Debian's wixl, and finished with msitools' msibuild, which adds what wixl
# 0.101 cannot write. tarq_msi_package(TARGET OUTPUT file VERSION version
# [SERVICE_PROGRAM file-or-target SERVICE_LIBRARY file-or-target]) builds one package
# of this build's architecture; with the service's two files it carries them, under
# their own names, and runs the service steps.
find_program(TARQ_WIXL wixl DOC "Debian's wixl, which builds Windows Installer packages")
find_program(TARQ_MSIBUILD msibuild DOC "msitools' msibuild, which edits their tables")
if(NOT TARQ_WIXL OR NOT TARQ_MSIBUILD)
  message(FATAL_ERROR "wixl and msibuild build the Windows Installer package: install wixl and msitools "
                      "(scripts/install-deps)")
endif()

# The product across all its versions and both architectures: never changes.
set(TARQ_PACKAGE_UPGRADE_CODE "93AACF76-F07C-475E-8D03-DDB070FB5FBE")
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(TARQ_PACKAGE_ARCH x64)
else()
  set(TARQ_PACKAGE_ARCH x86)
endif()
set(TARQ_PACKAGE_SOURCE_DIR ${PROJECT_SOURCE_DIR}/packaging)

# Windows Installer compares the first three parts of a version only.
if(NOT PROJECT_VERSION MATCHES "^[0-9]+\\.[0-9]+\\.[0-9]+\\.[0-9]+$" OR PROJECT_VERSION_MAJOR GREATER 255
   OR PROJECT_VERSION_MINOR GREATER 255 OR PROJECT_VERSION_PATCH GREATER 65535)
  message(FATAL_ERROR "The version ${PROJECT_VERSION} is no Windows Installer version: four numbers, "
                      "the first two at most 255, the third at most 65535")
endif()

function(tarq_msi_package target)
  cmake_parse_arguments(ARG "" "OUTPUT;VERSION;SERVICE_PROGRAM;SERVICE_LIBRARY" "" ${ARGN})
  # One product code per version and architecture, the same in every build of them:
  # a package built again installs as the product it is, never beside it.
  string(UUID product_code NAMESPACE ${TARQ_PACKAGE_UPGRADE_CODE} NAME "${ARG_VERSION} ${TARQ_PACKAGE_ARCH}"
         TYPE SHA1 UPPER)

  # wixl takes a file's Source only relative to its current folder (or the .wxs
  # file's): the files are laid out in a folder of the package's own, under the
  # names they are installed with.
  set(files ${ARG_OUTPUT}.files)
  set(lay_out_service)
  set(with_service)
  set(service_files)
  if(ARG_SERVICE_PROGRAM OR ARG_SERVICE_LIBRARY)
    foreach(part PROGRAM LIBRARY)
      set(source ${ARG_SERVICE_${part}})
      list(APPEND service_files ${source})
      if(TARGET ${source})
        set(source $<TARGET_FILE:${source}>)
      endif()
      set(service_${part} ${source})
    endforeach()
    set(lay_out_service
        COMMAND ${CMAKE_COMMAND} -E copy ${service_PROGRAM} ${files}/TarqQuorinS.exe
        COMMAND ${CMAKE_COMMAND} -E copy ${service_LIBRARY} ${files}/TarqNT.dll)
    set(with_service -D WithService=yes)
  endif()

  set(wxs ${TARQ_PACKAGE_SOURCE_DIR}/VardelQuorin.wxs)
  set(tables ${TARQ_PACKAGE_SOURCE_DIR}/Environment.idt ${TARQ_PACKAGE_SOURCE_DIR}/ActionText.idt)
  set(import_tables)
  foreach(table IN LISTS tables)
    list(APPEND import_tables -i ${table})
  endforeach()
  set(programs $<TARGET_FILE:TarqQuorinI> $<TARGET_FILE:TarqQuorinCmd> $<TARGET_FILE:TarqQuorinSetup>)
  set(building ${ARG_OUTPUT}.building)
  add_custom_command(OUTPUT ${ARG_OUTPUT}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${files} ${building}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${files}
    COMMAND ${CMAKE_COMMAND} -E copy ${programs} ${files}
    ${lay_out_service}
    COMMAND ${CMAKE_COMMAND} -E chdir ${files}
            ${TARQ_WIXL} -a ${TARQ_PACKAGE_ARCH} -D Arch=${TARQ_PACKAGE_ARCH} -D Version=${ARG_VERSION}
            -D ProductCode={${product_code}} -D UpgradeCode={${TARQ_PACKAGE_UPGRADE_CODE}} ${with_service}
            -o ${building} ${wxs}
    # wixl leaves a file's version empty, which Windows Installer takes for a file
    # nobody versioned, one that never replaces a versioned copy already there (the
    # programs copied by hand before the package existed). It writes the rollback
    # action as an immediate one: 3410 is an executable installed with the product
    # (18) run on rollback only (256 | 1024), elevated (2048), its exit code
    # ignored (64).
    COMMAND ${TARQ_MSIBUILD} ${building} ${import_tables}
            -q "UPDATE File SET Version = '${PROJECT_VERSION}' WHERE File = 'TarqQuorinI.exe' OR File = 'TarqQuorinCmd.exe' OR File = 'TarqQuorinSetup.exe'"
            -q "UPDATE CustomAction SET Type = 3410 WHERE Action = 'TarqQuorinSetupRollback'"
    COMMAND ${CMAKE_COMMAND} -E rename ${building} ${ARG_OUTPUT}
    DEPENDS ${wxs} ${tables} ${service_files} TarqQuorinI TarqQuorinCmd TarqQuorinSetup
    COMMENT "Building the Windows Installer package ${ARG_OUTPUT}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${ARG_OUTPUT})
endfunction()
