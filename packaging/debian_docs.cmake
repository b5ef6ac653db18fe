# Run by CPack on the staged files before it builds the .deb, to follow Debian's rules for a
# binary package: programs without the compiler's notes (CPack has stripped the symbols), man
# pages and the changelog compressed with gzip -9n (no name, no time stamp), and, for a native
# package (a version without a Debian revision), the changelog as changelog.gz.
set(root "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")

file(GLOB programs "${root}/${CPACK_KORAVIN_BINDIR}/*")
foreach(program IN LISTS programs)
  execute_process(COMMAND "${CPACK_KORAVIN_STRIP}" --remove-section=.comment
                          --remove-section=.note "${program}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "strip failed on ${program}")
  endif()
endforeach()

function(gzip_best file)
  execute_process(COMMAND gzip -9nf "${file}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip failed on ${file}")
  endif()
endfunction()

file(GLOB pages "${root}/${CPACK_KORAVIN_MANDIR}/man*/*.[1-9]")
foreach(page IN LISTS pages)
  gzip_best("${page}")
endforeach()

# One entry for the version being packaged, dated by SOURCE_DATE_EPOCH when it is set.
string(TIMESTAMP date "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(changelog "${root}/${CPACK_KORAVIN_DOCDIR}/changelog")
file(WRITE "${changelog}"
"${CPACK_PACKAGE_NAME} (${CPACK_PACKAGE_VERSION}) unstable; urgency=medium

  * Release ${CPACK_PACKAGE_VERSION}: the dialog koravin and the command line koravin-cli.

 -- ${CPACK_DEBIAN_PACKAGE_MAINTAINER}  ${date}
")
gzip_best("${changelog}")
