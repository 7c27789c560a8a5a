
////////////////////////////////////////////////////////////////////////////////////////////////////
////////////////////////////////////////////////////////////////////////////////////////////////////

#include <stdafx.h>
#include "harbour_objects.h"
#include "ComponentAnimSelector.h" 
#include "ComponentBase.h" 
#include "ComponentBeast_BaseLight.h" 
#include "ComponentBeast_Material.h" 
#include "ComponentBeast_PointLight.h" 
#include "ComponentBeast_SpotLight.h" 
#include "ComponentBehaviour.h" 
#include "ComponentBuiltinBox.h" 
#include "ComponentBuiltinCollisionBox.h" 
#include "ComponentBuiltinCollisionPlane.h" 
#include "ComponentBuiltinCover.h" 
#include "ComponentBuiltinCylinder.h" 
#include "ComponentBuiltinGroup.h" 
#include "ComponentBuiltinIrradianceVolume.h" 
#include "ComponentBuiltinTerrain.h" 
#include "ComponentBuiltinWaypointBox.h" 
#include "ComponentCargo.h" 
#include "ComponentCinematic.h" 
#include "ComponentCollision.h" 
#include "ComponentLight.h" 
#include "ComponentMesh.h" 
#include "ComponentSound.h" 
#include "ComponentSprite.h" 

////////////////////////////////////////////////////////////////////////////////////////////////////

IComponentBase* GenerateComponentTemplate(int componentID, CMemoryStream* pStream)
{
	// Filled by the switch and then used without a further check, so componentID is expected to be
	// one of the values listed below.
	IComponentBase* pComponent = 0;
	// Maps the id to the class with the same suffix: COMPONENT_TEMPLATE_Mesh gives a
	// CComponentMesh. A new component type needs a case here and its header included above. The
	// ids must be distinct constants, or the switch does not compile.
	switch(componentID)
	{
		// The break matters: falling through would create a second object, overwrite the pointer
		// and leak the first. The new expression has no parentheses, so plain members are not
		// zeroed beforehand and have a value once a constructor or Load sets it.
		case COMPONENT_TEMPLATE_AnimSelector                    :	pComponent = new CComponentAnimSelector                    ;	break;
		// The base component is a type of its own with its own id, not a fallback for unknown ids.
		// Like the others it must convert to IComponentBase.
		case COMPONENT_TEMPLATE_Base                            :	pComponent = new CComponentBase                            ;	break;
		case COMPONENT_TEMPLATE_Beast_BaseLight                 :	pComponent = new CComponentBeast_BaseLight                 ;	break;
		case COMPONENT_TEMPLATE_Beast_Material                  :	pComponent = new CComponentBeast_Material                  ;	break;
		case COMPONENT_TEMPLATE_Beast_PointLight                :	pComponent = new CComponentBeast_PointLight                ;	break;
		case COMPONENT_TEMPLATE_Beast_SpotLight                 :	pComponent = new CComponentBeast_SpotLight                 ;	break;
		case COMPONENT_TEMPLATE_Behaviour                       :	pComponent = new CComponentBehaviour                       ;	break;
		case COMPONENT_TEMPLATE_BuiltinBox                      :	pComponent = new CComponentBuiltinBox                      ;	break;
		case COMPONENT_TEMPLATE_BuiltinCollisionBox             :	pComponent = new CComponentBuiltinCollisionBox             ;	break;
		case COMPONENT_TEMPLATE_BuiltinCollisionPlane           :	pComponent = new CComponentBuiltinCollisionPlane           ;	break;
		case COMPONENT_TEMPLATE_BuiltinCover                    :	pComponent = new CComponentBuiltinCover                    ;	break;
		case COMPONENT_TEMPLATE_BuiltinCylinder                 :	pComponent = new CComponentBuiltinCylinder                 ;	break;
		case COMPONENT_TEMPLATE_BuiltinGroup                    :	pComponent = new CComponentBuiltinGroup                    ;	break;
		case COMPONENT_TEMPLATE_BuiltinIrradianceVolume         :	pComponent = new CComponentBuiltinIrradianceVolume         ;	break;
		case COMPONENT_TEMPLATE_BuiltinTerrain                  :	pComponent = new CComponentBuiltinTerrain                  ;	break;
		case COMPONENT_TEMPLATE_BuiltinWaypointBox              :	pComponent = new CComponentBuiltinWaypointBox              ;	break;
		case COMPONENT_TEMPLATE_Cargo                           :	pComponent = new CComponentCargo                           ;	break;
		case COMPONENT_TEMPLATE_Cinematic                       :	pComponent = new CComponentCinematic                       ;	break;
		case COMPONENT_TEMPLATE_Collision                       :	pComponent = new CComponentCollision                       ;	break;
		case COMPONENT_TEMPLATE_Light                           :	pComponent = new CComponentLight                           ;	break;
		case COMPONENT_TEMPLATE_Mesh                            :	pComponent = new CComponentMesh                            ;	break;
		case COMPONENT_TEMPLATE_Sound                           :	pComponent = new CComponentSound                           ;	break;
		case COMPONENT_TEMPLATE_Sprite                          :	pComponent = new CComponentSprite                          ;	break;
	}
	
	// One call serves all types because it goes through the interface. The stream is not
	// positioned here, so it must already stand at the data of this component, in the form its
	// class reads.
	pComponent->Load(pStream);
	// The object comes from new and no pointer to it is kept here, so it is handed over to the
	// caller.
	return pComponent;
}

////////////////////////////////////////////////////////////////////////////////////////////////////

IComponentBase* ReloadComponentTemplate(IComponentBase* pData, CMemoryStream* pStream)
{
	// Loads into the existing object, so its address and class stay the same and pointers held
	// elsewhere remain valid. No id is passed: the stream must hold data for the class that pData
	// already has. Members that Load does not write keep their earlier values, unlike in a newly
	// created component.
	pData->Load(pStream);
	// The same pointer that came in, not a second object; the caller must not release both.
	return pData;
}


////////////////////////////////////////////////////////////////////////////////////////////////////
////////////////////////////////////////////////////////////////////////////////////////////////////

