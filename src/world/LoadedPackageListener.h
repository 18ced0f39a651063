#pragma once

class FileAlias;
class QString;

// Told of each package the World has loaded: an open, and the reading back that ends every save
// (under the world's name as it is then). A recovered copy, and a load of the package already
// open, which reads nothing, are not told. The application keeps its known-worlds list with
// it, so that the World needs no preferences; it hands one to the World with
// World::setLoadedPackageListener. Main thread only.
class LoadedPackageListener {
public:
    virtual ~LoadedPackageListener() = default;
    // `package` is the World's own alias of it, valid for the call.
    virtual void packageLoaded(const FileAlias& package, const QString& worldName) = 0;
};
