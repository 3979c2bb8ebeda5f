#pragma once
// Base of every object stored in the binary tagged format: the object lists
// its fields once, each under a tag, and the loader moves the values in
// either direction.

class XLoadList;

class XLoadData
{
public:
    virtual ~XLoadData();

    // Registers the object's fields in list. mode is the loader's access mode
    // (0 load, 1 save, 2 export, 3 import); a save and the following load must
    // register the same tags with the same types. The base registers nothing.
    virtual void Registrate(XLoadList* list, short mode, void* user);
};
