# Run by CPack after the install into its staging folder: the program moves
# from bin/ to games/, where Debian keeps the programs of its games section
# (a plain `cmake --install` keeps it in bin/).
file(GLOB_RECURSE programs "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/bin/tovalune")
foreach(program IN LISTS programs)
  get_filename_component(bin "${program}" DIRECTORY)
  get_filename_component(prefix "${bin}" DIRECTORY)
  file(MAKE_DIRECTORY "${prefix}/games")
  file(RENAME "${program}" "${prefix}/games/tovalune")
  file(REMOVE_RECURSE "${bin}")  # it held the program alone
endforeach()
