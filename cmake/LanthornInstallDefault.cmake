# Puts a default file where the program reads it, only where there is none
# yet: a file the user has edited since (the object-id range in
# id_config.xml) survives every configure, and so every ./run.sh.
function(lanthorn_install_default source destination)
  if(NOT EXISTS "${destination}")
    get_filename_component(folder "${destination}" DIRECTORY)
    file(MAKE_DIRECTORY "${folder}")
    file(COPY_FILE "${source}" "${destination}")
  endif()
endfunction()
